/*
 * wrpcorrect: fisheye camera frames corrected to a view inside a pipeline.
 *
 * Negotiation fixes the source geometry (upstream) and the output size
 * (downstream, or the view's default); set_info then builds the maps into
 * the shown handle. Each frame is corrected in bands of output rows on the
 * element's worker threads.
 *
 * A property change while playing is a re-aim: at the next frame the new
 * view is prepared in the idle handle and its maps are built on the workers
 * in the gaps between frame bands, while that frame still goes through the
 * shown maps; at the frame after it the build is finished (normally long
 * done) and the handles swap. A change therefore shows from the second
 * buffer on, and no frame waits for a whole build.
 *
 * With circle=auto the first frames (after each caps) are searched for the
 * image circle one at a time; the first that shows it sets center-x,
 * center-y and radius, which then stay, and the maps follow as for any
 * property change.
 */
#include "gstwrpcorrect.h"

#include <string.h>

GST_DEBUG_CATEGORY_STATIC (gst_wrp_correct_debug);
#define GST_CAT_DEFAULT gst_wrp_correct_debug

/* Every format the camera library takes, by GStreamer's name; the same on
 * both pads (the library corrects a format into itself). RGBx and its kin
 * are corrected as their alpha formats: the padding byte like alpha. */
#define WRP_FORMATS "{ I420, YV12, NV12, NV21, NV16, Y42B, Y444, YUY2, UYVY, " \
  "GRAY8, RGB, BGR, RGBA, BGRA, ARGB, ABGR, RGBx, BGRx, xRGB, xBGR, " \
  "P010_10LE, I420_10LE, I422_10LE, Y444_10LE, GRAY16_LE }"

static const struct
{
  GstVideoFormat gst;
  int32_t library;
} kFormats[] = {
  {GST_VIDEO_FORMAT_I420, WRPC_FORMAT_I420},
  {GST_VIDEO_FORMAT_YV12, WRPC_FORMAT_YV12},
  {GST_VIDEO_FORMAT_NV12, WRPC_FORMAT_NV12},
  {GST_VIDEO_FORMAT_NV21, WRPC_FORMAT_NV21},
  {GST_VIDEO_FORMAT_NV16, WRPC_FORMAT_NV16},
  {GST_VIDEO_FORMAT_Y42B, WRPC_FORMAT_I422},
  {GST_VIDEO_FORMAT_Y444, WRPC_FORMAT_I444},
  {GST_VIDEO_FORMAT_YUY2, WRPC_FORMAT_YUY2},
  {GST_VIDEO_FORMAT_UYVY, WRPC_FORMAT_UYVY},
  {GST_VIDEO_FORMAT_GRAY8, WRPC_FORMAT_GRAY8},
  {GST_VIDEO_FORMAT_RGB, WRPC_FORMAT_RGB24},
  {GST_VIDEO_FORMAT_BGR, WRPC_FORMAT_BGR24},
  {GST_VIDEO_FORMAT_RGBA, WRPC_FORMAT_RGBA},
  {GST_VIDEO_FORMAT_BGRA, WRPC_FORMAT_BGRA},
  {GST_VIDEO_FORMAT_ARGB, WRPC_FORMAT_ARGB},
  {GST_VIDEO_FORMAT_ABGR, WRPC_FORMAT_ABGR},
  {GST_VIDEO_FORMAT_RGBx, WRPC_FORMAT_RGBA},
  {GST_VIDEO_FORMAT_BGRx, WRPC_FORMAT_BGRA},
  {GST_VIDEO_FORMAT_xRGB, WRPC_FORMAT_ARGB},
  {GST_VIDEO_FORMAT_xBGR, WRPC_FORMAT_ABGR},
  {GST_VIDEO_FORMAT_P010_10LE, WRPC_FORMAT_P010},
  {GST_VIDEO_FORMAT_I420_10LE, WRPC_FORMAT_I420_10},
  {GST_VIDEO_FORMAT_I422_10LE, WRPC_FORMAT_I422_10},
  {GST_VIDEO_FORMAT_Y444_10LE, WRPC_FORMAT_I444_10},
  {GST_VIDEO_FORMAT_GRAY16_LE, WRPC_FORMAT_GRAY16},
};

static GstStaticPadTemplate sink_template = GST_STATIC_PAD_TEMPLATE ("sink",
    GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS (GST_VIDEO_CAPS_MAKE (WRP_FORMATS)));
static GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE ("src",
    GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS (GST_VIDEO_CAPS_MAKE (WRP_FORMATS)));

G_DEFINE_TYPE (GstWrpCorrect, gst_wrp_correct, GST_TYPE_VIDEO_FILTER);
GST_ELEMENT_REGISTER_DEFINE_WITH_CODE (wrpcorrect, "wrpcorrect",
    GST_RANK_NONE, GST_TYPE_WRP_CORRECT,
    GST_DEBUG_CATEGORY_INIT (gst_wrp_correct_debug, "wrpcorrect", 0,
        "fisheye correction"));

static const char kRefusedSettings[] = "The camera library refused the settings";
/* aim_handle's answer when the calibration file was refused (and said so):
 * not a library status. */
enum { kCalibrationRefused = 1 };

static void
post_refusal (GstWrpCorrect * self, const char *what, gint status)
{
  GST_ELEMENT_ERROR (self, LIBRARY, SETTINGS,
      ("%s: %s", what, WRPC_StatusName (status)),
      ("%s (status %d)", WRPC_StatusMessage (status), status));
}

static int32_t
library_format (GstVideoFormat format)
{
  for (guint i = 0; i < G_N_ELEMENTS (kFormats); i++)
    if (kFormats[i].gst == format)
      return kFormats[i].library;
  return 0;
}

/* A fixed video/x-raw caps of a format the library cannot take is refused
 * with a message that names the formats it takes, rather than only
 * GStreamer's not-negotiated. */
static void
refuse_unknown_format (GstWrpCorrect * self, GstCaps * caps)
{
  if (!caps || !gst_caps_is_fixed (caps))
    return;
  const GstStructure *s = gst_caps_get_structure (caps, 0);
  const gchar *format = gst_structure_get_string (s, "format");
  if (!gst_structure_has_name (s, "video/x-raw") || !format
      || library_format (gst_video_format_from_string (format)) != 0)
    return;
  GST_ELEMENT_ERROR (self, STREAM, FORMAT,
      ("wrpcorrect cannot take %s frames; it takes %s", format, WRP_FORMATS),
      ("caps %" GST_PTR_FORMAT, caps));
}

/* The layout of a frame of `info`; planes stay null. */
static WRPCImage
geometry_of (const GstVideoInfo * info)
{
  WRPCImage image = {
    .format = library_format (GST_VIDEO_INFO_FORMAT (info)),
    .width = GST_VIDEO_INFO_WIDTH (info),
    .height = GST_VIDEO_INFO_HEIGHT (info),
    .strideY = GST_VIDEO_INFO_PLANE_STRIDE (info, 0),
    .strideU = GST_VIDEO_INFO_COMP_STRIDE (info, 1),
    .strideV = GST_VIDEO_INFO_COMP_STRIDE (info, 2),
  };
  return image;
}

/* Packed and grey formats are plane 0 alone (the library finds each sample
 * in the pixel); semi-planar ones add the pair plane; planar ones U and V
 * wherever the format keeps them. */
static WRPCImage
image_of (GstVideoFrame * frame)
{
  WRPCImage image = geometry_of (&frame->info);
  image.planeY = GST_VIDEO_FRAME_PLANE_DATA (frame, 0);
  if (GST_VIDEO_INFO_N_PLANES (&frame->info) == 2) {
    image.planeU = GST_VIDEO_FRAME_PLANE_DATA (frame, 1);       /* the pairs */
  } else if (GST_VIDEO_INFO_N_PLANES (&frame->info) == 3) {
    image.planeU = GST_VIDEO_FRAME_COMP_DATA (frame, 1);
    image.planeV = GST_VIDEO_FRAME_COMP_DATA (frame, 2);
  }
  return image;
}

/* ---- Worker jobs -------------------------------------------------------- */

static gint
build_band (gpointer data, gint firstRow, gint rowCount)
{
  const WrpAim *aim = data;
  return WRPC_BuildRows (aim->handle, firstRow, rowCount);
}

/* The re-aimed views' rows in a band of output rows from aim->first_row:
 * no two workers touch one row, so views sharing rows build at once. */
static gint
build_reaimed_band (gpointer data, gint firstRow, gint rowCount)
{
  const WrpAim *aim = data;
  const gint from = aim->first_row + firstRow, to = from + rowCount;
  for (gint k = 0; k < aim->view_count; k++) {
    const WRPCLayoutView *v = &aim->views[k];
    const gint top = MAX (from, v->y), bottom = MIN (to, v->y + v->height);
    if (!(aim->reaimed & 1u << k) || top >= bottom)
      continue;
    const gint status = WRPC_BuildViewRows (aim->handle, k, top - v->y,
        bottom - top);
    if (status != WRPC_OK)
      return status;
  }
  return WRPC_OK;
}

/* The fixed modes build whole in WRPC_Prepare: one band. */
static gint
prepare_whole (gpointer data, G_GNUC_UNUSED gint firstRow,
    G_GNUC_UNUSED gint rowCount)
{
  const WrpAim *aim = data;
  return WRPC_Prepare (aim->handle, &aim->src, &aim->dst, &aim->lens,
      &aim->view, &aim->sampling);
}

typedef struct {
  const WRPCHandle *handle;
  WRPCImage src;
  WRPCImage dst;
} FrameWork;

static gint
correct_band (gpointer data, gint firstRow, gint rowCount)
{
  const FrameWork *work = data;
  return WRPC_CorrectRows (work->handle, &work->src, &work->dst, firstRow,
      rowCount);
}

/* ---- Maps --------------------------------------------------------------- */

static void
take_settings (GstWrpCorrect * self, WrpSettings * settings, guint * generation)
{
  GST_OBJECT_LOCK (self);
  *settings = self->settings;
  *generation = self->generation;
  GST_OBJECT_UNLOCK (self);
}

static void
use_threads (GstWrpCorrect * self, gint threads)
{
  if (self->pool && wrp_band_pool_workers (self->pool) == (guint) threads)
    return;
  wrp_band_pool_free (self->pool);
  self->pool = wrp_band_pool_new ((guint) threads);
}

/* Finishes a re-aim in flight; a finished one becomes the shown view. */
static gboolean
finish_build (GstWrpCorrect * self)
{
  if (!self->building)
    return TRUE;
  self->building = FALSE;
  const gint status = wrp_band_pool_finish (self->pool);
  if (status == WRPC_OK)
    self->built[self->shown ^ 1] = self->building_aim;
  if (status != WRPC_OK) {
    post_refusal (self, kRefusedSettings, status);
    return FALSE;
  }
  self->shown ^= 1;
  self->shown_generation = self->building_generation;
  return TRUE;
}

static gboolean
same_geometry (const WRPCImage * a, const WRPCImage * b)
{
  return a->format == b->format && a->width == b->width
      && a->height == b->height && a->strideY == b->strideY
      && a->strideU == b->strideU && a->strideV == b->strideV;
}

/* When `aim` differs from what its handle was built for (`built`) in views'
 * aims alone, prepares those views (aim->reaimed) and gives the job their
 * rows; FALSE when the whole layout must be prepared. */
static gboolean
prepare_reaimed_views (const WrpAim * built, WrpAim * aim, gint threads,
    WrpBandJob * job, gint * status)
{
  if (built->handle != aim->handle || built->view_count != aim->view_count
      || aim->view_count == 0 || !same_geometry (&built->src, &aim->src)
      || !same_geometry (&built->dst, &aim->dst)
      || memcmp (&built->lens, &aim->lens, sizeof aim->lens) != 0
      || memcmp (&built->sampling, &aim->sampling, sizeof aim->sampling) != 0)
    return FALSE;
  for (gint k = 0; k < aim->view_count; k++) {
    WRPCLayoutView was = built->views[k];
    was.view = aim->views[k].view;
    if (memcmp (&was, &aim->views[k], sizeof was) != 0)
      return FALSE;             /* a rectangle or an interpolation moved */
  }
  gint top = aim->dst.height, bottom = 0;
  aim->reaimed = 0;
  *status = WRPC_OK;
  for (gint k = 0; k < aim->view_count && *status == WRPC_OK; k++) {
    const WRPCLayoutView *v = &aim->views[k];
    if (memcmp (&built->views[k].view, &v->view, sizeof v->view) == 0)
      continue;
    aim->reaimed |= 1u << k;
    top = MIN (top, v->y);
    bottom = MAX (bottom, v->y + v->height);
    *status = WRPC_PrepareView (aim->handle, k, &v->view);
  }
  aim->first_row = top;
  wrp_band_job_init (job, build_reaimed_band, aim, MAX (bottom - top, 0),
      threads);
  return TRUE;
}

/* Sets up the job that gives `handle` the maps of `settings`. A camera view
 * is checked here (quickly; a refusal shows at once) and built in bands; a
 * fixed mode is checked and built whole by the job. */
static gint
aim_handle (GstWrpCorrect * self, WRPCHandle * handle,
    const WrpSettings * settings, WrpAim * aim, WrpBandJob * job)
{
  /* Zeroed whole: records are compared with those of the last build. */
  memset (aim, 0, sizeof *aim);
  aim->handle = handle;
  aim->src = self->src_geometry;
  aim->dst = self->dst_geometry;
  gchar *note = NULL;
  const gboolean calibrated = wrp_settings_to_records (settings,
      aim->src.format, aim->src.width, aim->src.height, &aim->lens, &aim->view,
      &aim->sampling, &note);
  if (!calibrated) {
    GST_ELEMENT_ERROR (self, RESOURCE, SETTINGS,
        ("The calibration file was refused: %s", note), (NULL));
    g_free (note);
    return kCalibrationRefused;
  }
  if (note)
    GST_INFO_OBJECT (self, "calibration: %s", note);
  g_free (note);
  if (aim->view.kind == WRPC_VIEW_MODE) {
    wrp_band_job_init (job, prepare_whole, aim, aim->dst.height, 1);
    return WRPC_OK;
  }
  wrp_band_job_init (job, build_band, aim, aim->dst.height, settings->threads);
  WRPCLayoutView *views = aim->views;
  gchar *error = NULL;
  const gint count = wrp_settings_to_layout (settings, &aim->view,
      aim->sampling.interpolation, aim->dst.width, aim->dst.height, views,
      &error);
  if (count < 0 && error) {
    GST_ELEMENT_ERROR (self, RESOURCE, SETTINGS,
        ("The views were refused: %s", error), (NULL));
    g_free (error);
    return kCalibrationRefused;     /* said already */
  }
  if (count < 0)
    return count;
  aim->view_count = count;
  const WrpAim *built = &self->built[handle == self->handles[0] ? 0 : 1];
  gint status;
  if (prepare_reaimed_views (built, aim, settings->threads, job, &status)) {
    GST_LOG_OBJECT (self, "re-aiming views 0x%x alone", aim->reaimed);
    return status;
  }
  if (count > 0)
    return WRPC_PrepareLayout (handle, &aim->src, &aim->dst, &aim->lens, views,
        count, &aim->sampling);
  return WRPC_Prepare (handle, &aim->src, &aim->dst, &aim->lens, &aim->view,
      &aim->sampling);
}

static void
release_handles (GstWrpCorrect * self)
{
  for (guint i = 0; i < G_N_ELEMENTS (self->handles); i++) {
    WRPC_Destroy (self->handles[i]);
    self->handles[i] = NULL;
    self->built[i].handle = NULL;
  }
}

/* New geometry: handles for the output size, the current settings built
 * into the shown one before any frame. */
static gboolean
configure (GstWrpCorrect * self, const WRPCImage * src, const WRPCImage * dst)
{
  finish_build (self);
  if (dst->width != self->dst_geometry.width
      || dst->height != self->dst_geometry.height || !self->handles[0]) {
    release_handles (self);
    for (guint i = 0; i < G_N_ELEMENTS (self->handles); i++) {
      const gint status = WRPC_Create (dst->width, dst->height,
          &self->handles[i]);
      if (status != WRPC_OK) {
        release_handles (self);
        /* The size asked for and the library's limits, not the status alone. */
        GST_ELEMENT_ERROR (self, LIBRARY, SETTINGS,
            ("Creating a handle for a %dx%d output failed: %s", dst->width,
                dst->height, WRPC_StatusName (status)),
            ("%s The largest output is %d pixels a side and %d pixels in all "
                "(status %d)", WRPC_StatusMessage (status), WRPC_MAX_SIDE,
                WRPC_MAX_AREA, status));
        return FALSE;
      }
    }
  }
  self->src_geometry = *src;
  self->dst_geometry = *dst;
  self->first_frame = TRUE;

  WrpSettings settings;
  guint generation;
  take_settings (self, &settings, &generation);
  use_threads (self, settings.threads);
  self->threads = settings.threads;
  WrpAim shown;
  WrpBandJob job;
  gint status = aim_handle (self, self->handles[self->shown], &settings,
      &shown, &job);
  self->built[self->shown].handle = NULL;
  if (status == WRPC_OK)
    status = wrp_band_pool_run (self->pool, &job);
  if (status != WRPC_OK) {
    /* Nothing may go through half-built maps. */
    release_handles (self);
    if (status != kCalibrationRefused)
      post_refusal (self, kRefusedSettings, status);
    return FALSE;
  }
  self->built[self->shown] = shown;
  self->shown_generation = generation;
  return TRUE;
}

static gboolean
settings_changed (GstWrpCorrect * self)
{
  GST_OBJECT_LOCK (self);
  const gboolean changed = self->generation != self->shown_generation;
  GST_OBJECT_UNLOCK (self);
  return changed;
}

/* Swaps in a finished re-aim and starts one for settings changed since. */
static gboolean
follow_settings (GstWrpCorrect * self)
{
  if (!finish_build (self))
    return FALSE;
  WrpSettings settings;
  guint generation;
  take_settings (self, &settings, &generation);
  use_threads (self, settings.threads);
  self->threads = settings.threads;
  if (generation == self->shown_generation)
    return TRUE;
  GST_LOG_OBJECT (self, "re-aim to yaw %g pitch %g roll %g",
      wrp_settings_value (&settings, "yaw", 0),
      wrp_settings_value (&settings, "pitch", 0),
      wrp_settings_value (&settings, "roll", 0));
  const gint status = aim_handle (self, self->handles[self->shown ^ 1],
      &settings, &self->building_aim, &self->build_job);
  self->built[self->shown ^ 1].handle = NULL;   /* until the build is done */
  if (status != WRPC_OK) {
    if (status != kCalibrationRefused)
      post_refusal (self, kRefusedSettings, status);
    return FALSE;
  }
  self->building_generation = generation;
  self->building = TRUE;
  wrp_band_pool_start (self->pool, &self->build_job);
  return TRUE;
}

/* ---- The image circle ----------------------------------------------------- */

/* Frames searched for the image circle with circle=auto. */
#define WRP_CIRCLE_FRAMES 8

static gboolean
circle_auto (const WrpSettings * settings)
{
  return wrp_settings_value (settings, "circle", 0) == WRPF_CIRCLE_AUTO;
}

static void
start_circle_search (GstWrpCorrect * self)
{
  GST_OBJECT_LOCK (self);
  self->circle_frames_left = WRP_CIRCLE_FRAMES;
  GST_OBJECT_UNLOCK (self);
}

/* circle=auto: the circle of this frame, if it shows one, becomes the
 * centre and radius properties and ends the search. */
static void
search_circle (GstWrpCorrect * self, const WRPCImage * src)
{
  GST_OBJECT_LOCK (self);
  const gboolean search = circle_auto (&self->settings)
      && self->circle_frames_left > 0;
  if (search)
    self->circle_frames_left--;
  const gint left = self->circle_frames_left;
  GST_OBJECT_UNLOCK (self);
  if (!search)
    return;
  WRPCCircle circle;
  const gint status = WRPC_DetectCircle (src, 1, &circle);
  if (status != WRPC_OK) {
    if (left == 0)
      GST_ELEMENT_WARNING (self, STREAM, FAILED,
          ("No image circle in the first %d frames", WRP_CIRCLE_FRAMES),
          ("%s: %s Keeping center-x, center-y and radius.",
              WRPC_StatusName (status), WRPC_StatusMessage (status)));
    return;
  }
  GST_OBJECT_LOCK (self);
  /* The fixed modes take whole pixels. */
  const gboolean whole = self->settings.geometry != WRP_GEOMETRY_CAMERA;
  const gdouble x = whole ? (gint) (circle.centerX + 0.5) : circle.centerX;
  const gdouble y = whole ? (gint) (circle.centerY + 0.5) : circle.centerY;
  const gdouble radius = whole ? (gint) (circle.radius + 0.5) : circle.radius;
  wrp_settings_set_value (&self->settings, "center", 0, x);
  wrp_settings_set_value (&self->settings, "center", 1, y);
  wrp_settings_set_value (&self->settings, "radius", 0, radius);
  self->circle_frames_left = 0;
  self->generation++;
  GST_OBJECT_UNLOCK (self);
  GST_INFO_OBJECT (self, "image circle at %g, %g, radius %g (confidence %.2f)",
      x, y, radius, circle.confidence);
  for (const char *const *name = (const char *const[]) { "center-x",
        "center-y", "radius", NULL }; *name; name++)
    g_object_notify (G_OBJECT (self), *name);
  gst_element_post_message (GST_ELEMENT (self),
      gst_message_new_element (GST_OBJECT (self),
          gst_structure_new ("wrp-circle", "center-x", G_TYPE_DOUBLE, x,
              "center-y", G_TYPE_DOUBLE, y, "radius", G_TYPE_DOUBLE, radius,
              "confidence", G_TYPE_DOUBLE, circle.confidence, NULL)));
}

/* ---- GstVideoFilter ------------------------------------------------------ */

static gboolean
gst_wrp_correct_set_info (GstVideoFilter * filter,
    G_GNUC_UNUSED GstCaps * incaps, GstVideoInfo * in_info,
    G_GNUC_UNUSED GstCaps * outcaps, GstVideoInfo * out_info)
{
  GstWrpCorrect *self = GST_WRP_CORRECT (filter);
  const WRPCImage src = geometry_of (in_info);
  const WRPCImage dst = geometry_of (out_info);
  GST_DEBUG_OBJECT (self, "%dx%d -> %dx%d", src.width, src.height,
      dst.width, dst.height);
  start_circle_search (self);   /* new caps, maybe another camera */
  return configure (self, &src, &dst);
}

static GstFlowReturn
gst_wrp_correct_transform_frame (GstVideoFilter * filter,
    GstVideoFrame * in_frame, GstVideoFrame * out_frame)
{
  GstWrpCorrect *self = GST_WRP_CORRECT (filter);
  if (!self->handles[0])
    return GST_FLOW_NOT_NEGOTIATED;     /* refused at set_info */
  FrameWork work = {
    .src = image_of (in_frame),
    .dst = image_of (out_frame),
  };
  search_circle (self, &work.src);
  /* Before the first frame nothing flows yet: a change made since the caps
   * (such as a controlled value at its time) is built at once. Upstream may
   * also hand buffers with strides of their own (video meta). */
  const gboolean rebuild = (self->first_frame && settings_changed (self))
      || work.src.strideY != self->src_geometry.strideY
      || work.src.strideU != self->src_geometry.strideU
      || work.src.strideV != self->src_geometry.strideV;
  const WRPCImage dst = self->dst_geometry;
  if (rebuild ? !configure (self, &work.src, &dst) : !follow_settings (self))
    return GST_FLOW_ERROR;
  self->first_frame = FALSE;
  work.handle = self->handles[self->shown];

  WrpBandJob job;
  wrp_band_job_init (&job, correct_band, &work, work.dst.height,
      self->threads);
  const gint status = wrp_band_pool_run (self->pool, &job);
  if (status != WRPC_OK) {
    post_refusal (self, "The camera library refused a frame", status);
    return GST_FLOW_ERROR;
  }
  return GST_FLOW_OK;
}

/* ---- GstBaseTransform ---------------------------------------------------- */

/* The tour property moves its view by the buffers' stream time: the clock
 * is the stream's, not the library's. A refused tour is said once. */
static void
follow_tour (GstWrpCorrect * self, gdouble seconds)
{
  gchar *error = NULL;
  GST_OBJECT_LOCK (self);
  WrpSettings toured = self->settings;
  const gboolean moved = wrp_settings_follow_tour (&toured, seconds, &error)
      && memcmp (toured.view_aim, self->settings.view_aim,
      sizeof toured.view_aim) != 0;
  if (moved) {
    memcpy (self->settings.view_aim, toured.view_aim, sizeof toured.view_aim);
    memcpy (self->settings.view_aimed, toured.view_aimed,
        sizeof toured.view_aimed);
    self->generation++;
  }
  const gboolean say = error && !self->tour_refused;
  if (error)
    self->tour_refused = TRUE;
  GST_OBJECT_UNLOCK (self);
  if (say)
    GST_ELEMENT_WARNING (self, RESOURCE, SETTINGS, ("%s", error), (NULL));
  g_free (error);
}

/* Controlled properties take their values at each buffer's stream time. */
static void
gst_wrp_correct_before_transform (GstBaseTransform * trans, GstBuffer * buffer)
{
  const GstClockTime stream_time = gst_segment_to_stream_time (&trans->segment,
      GST_FORMAT_TIME, GST_BUFFER_PTS (buffer));
  if (GST_CLOCK_TIME_IS_VALID (stream_time))
    gst_object_sync_values (GST_OBJECT (trans), stream_time);
  if (GST_CLOCK_TIME_IS_VALID (stream_time))
    follow_tour (GST_WRP_CORRECT (trans), (gdouble) stream_time / GST_SECOND);
}

/* Any size on the other side, the same format. */
static GstCaps *
gst_wrp_correct_transform_caps (GstBaseTransform * trans,
    GstPadDirection direction, GstCaps * caps, GstCaps * filter)
{
  GstCaps *result = gst_caps_new_empty ();
  for (guint i = 0; i < gst_caps_get_size (caps); i++) {
    GstStructure *structure = gst_structure_copy (gst_caps_get_structure (caps,
            i));
    gst_structure_set (structure, "width", GST_TYPE_INT_RANGE, 1, G_MAXINT,
        "height", GST_TYPE_INT_RANGE, 1, G_MAXINT, NULL);
    gst_structure_remove_field (structure, "pixel-aspect-ratio");
    result = gst_caps_merge_structure_full (result, structure,
        gst_caps_features_copy (gst_caps_get_features (caps, i)));
  }
  if (filter) {
    GstCaps *filtered = gst_caps_intersect_full (filter, result,
        GST_CAPS_INTERSECT_FIRST);
    gst_caps_unref (result);
    result = filtered;
  }
  GST_DEBUG_OBJECT (trans, "%s %" GST_PTR_FORMAT " -> %" GST_PTR_FORMAT,
      direction == GST_PAD_SINK ? "sink" : "src", caps, result);
  return result;
}

static GstCaps *
gst_wrp_correct_fixate_caps (GstBaseTransform * trans,
    GstPadDirection direction, GstCaps * caps, GstCaps * othercaps)
{
  othercaps = gst_caps_make_writable (gst_caps_truncate (othercaps));
  const GstStructure *from = gst_caps_get_structure (caps, 0);
  gint srcWidth, srcHeight;
  if (direction == GST_PAD_SINK
      && gst_structure_get_int (from, "width", &srcWidth)
      && gst_structure_get_int (from, "height", &srcHeight)) {
    /* When downstream leaves the output size open, the view's own. */
    GstWrpCorrect *self = GST_WRP_CORRECT (trans);
    GST_OBJECT_LOCK (self);
    const WrpSettings settings = self->settings;
    GST_OBJECT_UNLOCK (self);
    WRPCLens lens;
    WRPCView view;
    WRPCSampling sampling;
    wrp_settings_to_records (&settings, 0, srcWidth, srcHeight, &lens, &view,
        &sampling, NULL);
    int32_t width, height;
    if (WRPC_DefaultOutputSize (&view, srcWidth, srcHeight, &width,
            &height) == WRPC_OK) {
      GstStructure *to = gst_caps_get_structure (othercaps, 0);
      gst_structure_fixate_field_nearest_int (to, "width", width);
      gst_structure_fixate_field_nearest_int (to, "height", height);
    }
  }
  return gst_caps_fixate (othercaps);
}

static gboolean
gst_wrp_correct_accept_caps (GstBaseTransform * trans, GstPadDirection direction,
    GstCaps * caps)
{
  refuse_unknown_format (GST_WRP_CORRECT (trans), caps);
  return GST_BASE_TRANSFORM_CLASS (gst_wrp_correct_parent_class)->accept_caps
      (trans, direction, caps);
}

/* A source of fixed caps asks what the element takes with its caps as the
 * filter: a format outside the list is refused there, with the list. */
static gboolean
gst_wrp_correct_query (GstBaseTransform * trans, GstPadDirection direction,
    GstQuery * query)
{
  if (GST_QUERY_TYPE (query) == GST_QUERY_CAPS) {
    GstCaps *filter = NULL;
    gst_query_parse_caps (query, &filter);
    refuse_unknown_format (GST_WRP_CORRECT (trans), filter);
  }
  return GST_BASE_TRANSFORM_CLASS (gst_wrp_correct_parent_class)->query (trans,
      direction, query);
}

static gboolean
gst_wrp_correct_stop (GstBaseTransform * trans)
{
  GstWrpCorrect *self = GST_WRP_CORRECT (trans);
  finish_build (self);
  wrp_band_pool_free (self->pool);
  self->pool = NULL;
  release_handles (self);
  memset (&self->src_geometry, 0, sizeof self->src_geometry);
  memset (&self->dst_geometry, 0, sizeof self->dst_geometry);
  return TRUE;
}

/* ---- GObject ------------------------------------------------------------- */

static void
gst_wrp_correct_set_property (GObject * object, guint prop_id,
    const GValue * value, GParamSpec * pspec)
{
  GstWrpCorrect *self = GST_WRP_CORRECT (object);
  GST_OBJECT_LOCK (self);
  const gint geometry = self->settings.geometry;
  const gboolean circle = circle_auto (&self->settings);
  const gboolean known = wrp_settings_set (&self->settings, prop_id, value);
  if (wrp_settings_shape_maps (prop_id))
    self->generation++;
  const gboolean new_geometry = self->settings.geometry != geometry;
  if (circle_auto (&self->settings) && !circle)
    self->circle_frames_left = WRP_CIRCLE_FRAMES;
  GST_OBJECT_UNLOCK (self);
  if (!known)
    G_OBJECT_WARN_INVALID_PROPERTY_ID (object, prop_id, pspec);
  /* Another geometry may have another default output size. */
  if (new_geometry)
    gst_base_transform_reconfigure_src (GST_BASE_TRANSFORM (self));
}

static void
gst_wrp_correct_get_property (GObject * object, guint prop_id, GValue * value,
    GParamSpec * pspec)
{
  GstWrpCorrect *self = GST_WRP_CORRECT (object);
  GST_OBJECT_LOCK (self);
  const gboolean known = wrp_settings_get (&self->settings, prop_id, value);
  GST_OBJECT_UNLOCK (self);
  if (!known)
    G_OBJECT_WARN_INVALID_PROPERTY_ID (object, prop_id, pspec);
}

static void
gst_wrp_correct_finalize (GObject * object)
{
  gst_wrp_correct_stop (GST_BASE_TRANSFORM (object));
  G_OBJECT_CLASS (gst_wrp_correct_parent_class)->finalize (object);
}

static void
gst_wrp_correct_class_init (GstWrpCorrectClass * klass)
{
  GObjectClass *gobject_class = G_OBJECT_CLASS (klass);
  GstElementClass *element_class = GST_ELEMENT_CLASS (klass);
  GstBaseTransformClass *trans_class = GST_BASE_TRANSFORM_CLASS (klass);
  GstVideoFilterClass *filter_class = GST_VIDEO_FILTER_CLASS (klass);

  gobject_class->set_property = gst_wrp_correct_set_property;
  gobject_class->get_property = gst_wrp_correct_get_property;
  gobject_class->finalize = gst_wrp_correct_finalize;
  wrp_settings_install_properties (gobject_class);

  gst_element_class_set_static_metadata (element_class,
      "Fisheye correction", "Filter/Effect/Video",
      "Corrects fisheye camera frames to a flat, equirectangular or "
      "cylindrical view, or one of eighteen fixed geometries, through "
      "precomputed lookup maps", "wrp");
  gst_element_class_add_static_pad_template (element_class, &sink_template);
  gst_element_class_add_static_pad_template (element_class, &src_template);

  trans_class->transform_caps = gst_wrp_correct_transform_caps;
  trans_class->fixate_caps = gst_wrp_correct_fixate_caps;
  trans_class->accept_caps = gst_wrp_correct_accept_caps;
  trans_class->query = gst_wrp_correct_query;
  trans_class->before_transform = gst_wrp_correct_before_transform;
  trans_class->stop = gst_wrp_correct_stop;
  filter_class->set_info = gst_wrp_correct_set_info;
  filter_class->transform_frame = gst_wrp_correct_transform_frame;
}

static void
gst_wrp_correct_init (GstWrpCorrect * self)
{
  wrp_settings_defaults (&self->settings);
  self->generation = 1;
}
