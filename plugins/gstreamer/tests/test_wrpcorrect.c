/*
 * gst-check suite of wrpcorrect: frames against direct calls of the camera
 * library, bands, live re-aim, negotiation, long runs and state changes.
 */
#include <gst/check/gstcheck.h>
#include <gst/check/gstharness.h>
#include <glib/gstdio.h>
#include <gst/controller/gstdirectcontrolbinding.h>
#include <gst/controller/gstinterpolationcontrolsource.h>
#include <gst/video/video.h>
#include <math.h>
#include <string.h>

#include "wrp_camera.h"
#include "wrp_frontend.h"

/* Other numbers in the tests depend on this size: the circle at 44, 28 with radius 26 lies inside
   80 x 60, and the calibration is made for twice the size. */
#define SRC_WIDTH 80
#define SRC_HEIGHT 60

/* The 4:2:0 formats with 8-bit samples. The helpers below compare the two planar ones with an I420
   reference and the two paired ones with an NV12 reference. */
static const char *const kFormats[] = { "I420", "YV12", "NV12", "NV21" };

/* ---- Frames --------------------------------------------------------------- */

static guint8 *
sample_at (GstVideoFrame * frame, guint comp, gint x, gint y)
{
  /* Addresses by component (0 is Y, 1 is U, 2 is V) and not by plane, so the same call works for
     every order of the chroma. In NV12 the pixel stride of U and V is 2 and V starts one byte
     after U. x and y count in the component's own, subsampled size and are not checked. */
  return GST_VIDEO_FRAME_COMP_DATA (frame, comp)
      + y * GST_VIDEO_FRAME_COMP_STRIDE (frame, comp)
      + x * GST_VIDEO_FRAME_COMP_PSTRIDE (frame, comp);
}

/* Every sample tells its component and position, so that a wrong source
 * position or a swapped chroma plane shows in the output. */
static GstBuffer *
pattern_buffer (GstVideoFormat format, gint width, gint height)
{
  GstVideoInfo info;
  gst_video_info_set_format (&info, format, width, height);
  GstBuffer *buffer = gst_buffer_new_allocate (NULL, info.size, NULL);
  GstVideoFrame frame;
  fail_unless (gst_video_frame_map (&frame, &info, buffer, GST_MAP_WRITE));
  /* The cast wraps at 256: at (20, 10) of V the sum is 140 + 130 + 170 = 440, stored as 184. */
  for (guint c = 0; c < 3; c++)
    for (gint y = 0; y < GST_VIDEO_FRAME_COMP_HEIGHT (&frame, c); y++)
      for (gint x = 0; x < GST_VIDEO_FRAME_COMP_WIDTH (&frame, c); x++)
        *sample_at (&frame, c, x, y) = (guint8) (x * 7 + y * 13 + c * 85);
  gst_video_frame_unmap (&frame);
  /* Every pattern buffer starts at time 0; tests that depend on time overwrite the PTS before the
     push. */
  GST_BUFFER_PTS (buffer) = 0;
  GST_BUFFER_DURATION (buffer) = GST_SECOND / 30;
  return buffer;
}

/* The pattern in rows `padding` bytes longer than the caps' layout, as a
 * buffer whose video meta says so. */
static GstBuffer *
padded_pattern_buffer (GstVideoFormat format, gint padding)
{
  GstVideoInfo info;
  gst_video_info_set_format (&info, format, SRC_WIDTH, SRC_HEIGHT);
  gsize offset = 0;
  /* A longer row in one plane moves all planes after it, so the offsets are added up again. With
     24 bytes more, an I420 luma row takes 80 + 24 = 104 bytes and the next plane starts at 104 *
     60 = 6240. */
  for (guint p = 0; p < GST_VIDEO_INFO_N_PLANES (&info); p++) {
    /* Chroma has half the rows, rounded up for an odd height: 60 gives 30. */
    const gint rows = p == 0 ? SRC_HEIGHT : (SRC_HEIGHT + 1) / 2;
    GST_VIDEO_INFO_PLANE_STRIDE (&info, p) += padding;
    GST_VIDEO_INFO_PLANE_OFFSET (&info, p) = offset;
    offset += (gsize) GST_VIDEO_INFO_PLANE_STRIDE (&info, p) * rows;
  }
  GST_VIDEO_INFO_SIZE (&info) = offset;
  GstBuffer *buffer = gst_buffer_new_allocate (NULL, offset, NULL);
  /* gst_video_frame_map takes offsets and strides from this meta when a buffer has one, which is
     how the padded rows are found again. */
  gst_buffer_add_video_meta_full (buffer, GST_VIDEO_FRAME_FLAG_NONE, format,
      SRC_WIDTH, SRC_HEIGHT, GST_VIDEO_INFO_N_PLANES (&info), info.offset,
      info.stride);
  GstVideoFrame frame;
  fail_unless (gst_video_frame_map (&frame, &info, buffer, GST_MAP_WRITE));
  /* The same values as in pattern_buffer, so both buffers show one picture and must give the same
     output. The padding bytes are not written. */
  for (guint c = 0; c < 3; c++)
    for (gint y = 0; y < GST_VIDEO_FRAME_COMP_HEIGHT (&frame, c); y++)
      for (gint x = 0; x < GST_VIDEO_FRAME_COMP_WIDTH (&frame, c); x++)
        *sample_at (&frame, c, x, y) = (guint8) (x * 7 + y * 13 + c * 85);
  gst_video_frame_unmap (&frame);
  return buffer;
}

/* Describes a mapped frame to the library as I420 or NV12, and the frame must be in one of these
   two: in YV12 plane 1 is V, so U and V would be exchanged. The image points into the frame, which
   has to stay mapped while the image is in use. */
static WRPCImage
library_image (GstVideoFrame * frame)
{
  const gboolean pairs = GST_VIDEO_FRAME_N_PLANES (frame) == 2;
  WRPCImage image = {
    .format = pairs ? WRPC_FORMAT_NV12 : WRPC_FORMAT_I420,
    .width = GST_VIDEO_FRAME_WIDTH (frame),
    .height = GST_VIDEO_FRAME_HEIGHT (frame),
    .strideY = GST_VIDEO_FRAME_PLANE_STRIDE (frame, 0),
    .strideU = GST_VIDEO_FRAME_PLANE_STRIDE (frame, 1),
    .strideV = GST_VIDEO_FRAME_PLANE_STRIDE (frame, pairs ? 1 : 2),
    .planeY = GST_VIDEO_FRAME_PLANE_DATA (frame, 0),
    .planeU = GST_VIDEO_FRAME_PLANE_DATA (frame, 1),
    .planeV = pairs ? NULL : GST_VIDEO_FRAME_PLANE_DATA (frame, 2),
  };
  return image;
}

/* Component by component, so that frames of I420 and YV12 (or NV12 and
 * NV21) compare by what they mean. Returns the first difference. */
static gboolean
frames_equal (GstVideoFrame * a, GstVideoFrame * b, gchar ** where)
{
  /* The loops run over the size of `a`, so both frames must have the same size. *where is written
     only when a difference is found; the caller then owns the text. */
  for (guint c = 0; c < 3; c++)
    for (gint y = 0; y < GST_VIDEO_FRAME_COMP_HEIGHT (a, c); y++)
      for (gint x = 0; x < GST_VIDEO_FRAME_COMP_WIDTH (a, c); x++)
        if (*sample_at (a, c, x, y) != *sample_at (b, c, x, y)) {
          *where = g_strdup_printf ("component %u at (%d, %d): %u, expected %u",
              c, x, y, *sample_at (a, c, x, y), *sample_at (b, c, x, y));
          return FALSE;
        }
  return TRUE;
}

/* ---- The library called directly ------------------------------------------ */

typedef void (*RecordsFunc) (WRPCLens * lens, WRPCView * view,
    WRPCSampling * sampling);

/* The frame the library makes of the pattern, in I420 for planar formats and
 * NV12 for the paired ones. */
static GstBuffer *
direct_correction (GstVideoFormat format, gint width, gint height,
    RecordsFunc records, gint mode)
{
  /* Makes the expected picture with the library alone: default records, the test's changes over
     them, then create, configure and correct. The caller owns the buffer, which holds the
     reference format and not necessarily `format`. */
  const gboolean pairs = format == GST_VIDEO_FORMAT_NV12
      || format == GST_VIDEO_FORMAT_NV21;
  const GstVideoFormat reference = pairs ? GST_VIDEO_FORMAT_NV12
      : GST_VIDEO_FORMAT_I420;
  /* The pattern depends on component and position only, so this I420 frame holds the same picture
     as the YV12 one pushed into the element. */
  GstBuffer *in = pattern_buffer (reference, SRC_WIDTH, SRC_HEIGHT);
  GstVideoInfo in_info, out_info;
  gst_video_info_set_format (&in_info, reference, SRC_WIDTH, SRC_HEIGHT);
  gst_video_info_set_format (&out_info, reference, width, height);
  GstBuffer *out = gst_buffer_new_allocate (NULL, out_info.size, NULL);
  GstVideoFrame src, dst;
  fail_unless (gst_video_frame_map (&src, &in_info, in, GST_MAP_READ));
  fail_unless (gst_video_frame_map (&dst, &out_info, out, GST_MAP_WRITE));
  const WRPCImage src_image = library_image (&src);
  const WRPCImage dst_image = library_image (&dst);

  WRPCLens lens;
  WRPCView view;
  WRPCSampling sampling;
  WRPC_DefaultLens (&lens, SRC_WIDTH, SRC_HEIGHT);
  /* -1 is the camera model. From 0 on it is a fixed mode, whose default view is made for the size
     of the source. */
  if (mode >= 0)
    WRPC_DefaultModeView (&view, mode, SRC_WIDTH, SRC_HEIGHT);
  else
    WRPC_DefaultView (&view);
  WRPC_DefaultSampling (&sampling);
  /* Runs after the defaults, so a function needs to set only what the matching element's
     properties set. */
  if (records)
    records (&lens, &view, &sampling);

  /* The handle is made for the output size; the images then bring formats, strides and planes.
     Both frames stay mapped until the handle is destroyed, because the images point into them. */
  WRPCHandle *handle = NULL;
  fail_unless_equals_int (WRPC_Create (width, height, &handle), WRPC_OK);
  fail_unless_equals_int (WRPC_Configure (handle, &src_image, &dst_image,
          &lens, &view, &sampling), WRPC_OK);
  fail_unless_equals_int (WRPC_Correct (handle, &src_image, &dst_image),
      WRPC_OK);
  WRPC_Destroy (handle);
  gst_video_frame_unmap (&dst);
  gst_video_frame_unmap (&src);
  gst_buffer_unref (in);
  return out;
}

/* ---- The element in a harness ---------------------------------------------- */

static void
set_source_caps (GstHarness * h, const char *format)
{
  gchar *caps = g_strdup_printf ("video/x-raw,format=%s,width=%d,height=%d,"
      "framerate=30/1", format, SRC_WIDTH, SRC_HEIGHT);
  gst_harness_set_src_caps_str (h, caps);
  g_free (caps);
}

/* The element in a harness, with `properties` ("name=value ...") set. */
static GstHarness *
element_harness (const char *properties)
{
  GstElement *element = gst_element_factory_make ("wrpcorrect", NULL);
  fail_unless (element != NULL);
  /* Split at spaces, so a value that holds a space, such as a tour, cannot be given this way and
     has to be set with g_object_set. */
  gchar **assignments = g_strsplit (properties, " ", -1);
  for (gchar ** a = assignments; *a; a++) {
    /* Two parts at most, so a value may itself hold '='. gst_util_set_object_arg reads the text by
       the property's type, which lets enum names such as equisolid through. A word without '='
       sets nothing. */
    gchar **pair = g_strsplit (*a, "=", 2);
    if (pair[0] && pair[1])
      gst_util_set_object_arg (G_OBJECT (element), pair[0], pair[1]);
    g_strfreev (pair);
  }
  g_strfreev (assignments);
  GstHarness *h = gst_harness_new_with_element (element, "sink", "src");
  /* The harness holds a reference of its own, so the one from the factory is dropped here. */
  gst_object_unref (element);
  return h;
}

static GstHarness *
harness_new (const char *properties, const char *format, gint width,
    gint height)
{
  /* The properties are set before any caps arrive, so the first negotiation already sees them. */
  GstHarness *h = element_harness (properties);
  set_source_caps (h, format);
  /* With a width of 0 the downstream caps name the format alone, which leaves the output size to
     the element. */
  gchar *sink_caps = width > 0
      ? g_strdup_printf ("video/x-raw,format=%s,width=%d,height=%d", format,
      width, height)
      : g_strdup_printf ("video/x-raw,format=%s", format);
  gst_harness_set_sink_caps_str (h, sink_caps);
  g_free (sink_caps);
  return h;
}

/* Pushes one pattern frame and pulls the element's frame of it. */
static GstBuffer *
push_pull (GstHarness * h, GstVideoFormat format)
{
  /* The push takes over the pattern buffer; the pulled buffer belongs to the caller. Any flow
     other than GST_FLOW_OK fails the test here, so tests that expect a refusal push by themselves. */
  fail_unless_equals_int (gst_harness_push (h, pattern_buffer (format,
              SRC_WIDTH, SRC_HEIGHT)), GST_FLOW_OK);
  GstBuffer *out = gst_harness_pull (h);
  fail_unless (out != NULL);
  return out;
}

static GstVideoFormat
negotiated_output (GstHarness * h, GstVideoInfo * info)
{
  /* Reads the caps that reached the harness's sink pad, so the element must have negotiated
     before, in practice by a first buffer. */
  GstCaps *caps = gst_pad_get_current_caps (h->sinkpad);
  fail_unless (caps != NULL);
  fail_unless (gst_video_info_from_caps (info, caps));
  gst_caps_unref (caps);
  return GST_VIDEO_INFO_FORMAT (info);
}

/* Whether the element's frame (in its own format) shows the library's frame
 * (in the reference format of the same layout family); if not, where not. */
static gboolean
shows_frame (GstHarness * h, GstBuffer * actual, GstBuffer * expected,
    gchar ** where)
{
  GstVideoInfo actual_info, expected_info;
  negotiated_output (h, &actual_info);
  /* Two planes mean NV12 or NV21, whose expected frame direct_correction made in NV12; otherwise
     it made I420. Packed formats do not fit this helper. */
  const gboolean pairs = GST_VIDEO_INFO_N_PLANES (&actual_info) == 2;
  /* The expected frame is read at the size of the actual one, so the caller must have made it at
     that size. */
  gst_video_info_set_format (&expected_info, pairs ? GST_VIDEO_FORMAT_NV12 :
      GST_VIDEO_FORMAT_I420, GST_VIDEO_INFO_WIDTH (&actual_info),
      GST_VIDEO_INFO_HEIGHT (&actual_info));
  GstVideoFrame a, b;
  fail_unless (gst_video_frame_map (&a, &actual_info, actual, GST_MAP_READ));
  fail_unless (gst_video_frame_map (&b, &expected_info, expected,
          GST_MAP_READ));
  const gboolean equal = frames_equal (&a, &b, where);
  gst_video_frame_unmap (&b);
  gst_video_frame_unmap (&a);
  return equal;
}

static void
assert_shows_frame (GstHarness * h, GstBuffer * actual, GstBuffer * expected,
    const char *what)
{
  /* Stays NULL when the frames are equal, and a failed check ends the test, so nothing is freed. */
  gchar *where = NULL;
  fail_unless (shows_frame (h, actual, expected, &where), "%s: %s", what,
      where);
}

/* ---- Frames equal the library's -------------------------------------------- */

static void
equisolid_view (WRPCLens * lens, WRPCView * view, WRPCSampling * sampling)
{
  /* The library's side of the second entry of kCases: lens-fov=190 is the lens's fovDegrees and
     fov=100 the view's hfovDegrees. The values must be the same in both places. */
  lens->projection = WRPC_LENS_EQUISOLID;
  lens->fovDegrees = 190;
  view->yawDegrees = 30;
  view->pitchDegrees = -10;
  view->rollDegrees = 5;
  view->hfovDegrees = 100;
  sampling->interpolation = WRPC_INTERP_BILINEAR;
  sampling->fillU = 90;
  sampling->fillV = 200;
}

static void
offset_circle_equirect (WRPCLens * lens, WRPCView * view,
    WRPCSampling * sampling)
{
  /* The library's side of the entry with center-x=44 and center-y=28. */
  lens->projection = WRPC_LENS_STEREOGRAPHIC;
  lens->centerX = 44;
  lens->centerY = 28;
  lens->radius = 26;
  /* The entry gives no principal point, so the element has to take it from the circle's centre in
     pixel-centre terms: 44 - 0.5 = 43.5 and 28 - 0.5 = 27.5. */
  lens->cx = 43.5;
  lens->cy = 27.5;
  view->kind = WRPC_VIEW_EQUIRECT;
  view->hfovDegrees = 200;
  view->vfovDegrees = 100;
  sampling->fillY = 235;
  sampling->fillU = 60;
}

static void
kannala_brandt_ceiling (WRPCLens * lens, WRPCView * view,
    WRPCSampling * sampling)
{
  lens->projection = WRPC_LENS_KANNALA_BRANDT;
  lens->fx = 20;
  lens->fy = 21;
  /* The properties count the coefficients from 1 and the record from 0, so kb-k1 is k[0] and kb-k2
     is k[1]. */
  lens->k[0] = 0.05;
  lens->k[1] = -0.01;
  view->kind = WRPC_VIEW_CYLINDRICAL;
  view->mount = WRPC_MOUNT_CEILING;
  view->hfovDegrees = 120;
  view->vfovDegrees = 80;
  view->pitchDegrees = -20;
  sampling->interpolation = WRPC_INTERP_BILINEAR;
}

static void
ceiling_horizon (G_GNUC_UNUSED WRPCLens * lens, WRPCView * view,
    G_GNUC_UNUSED WRPCSampling * sampling)
{
  /* Goes with the entry view=equirect mount=ceiling fov=360. Lens and sampling stay at their
     defaults on both sides. */
  view->kind = WRPC_VIEW_EQUIRECT;
  view->mount = WRPC_MOUNT_CEILING;
  view->hfovDegrees = 360;
  view->vfovDegrees = 80;
  view->elevationDegrees = -40;
}

static void
angle_view_mode (G_GNUC_UNUSED WRPCLens * lens, WRPCView * view,
    G_GNUC_UNUSED WRPCSampling * sampling)
{
  /* These go over the default view of mode 16, which direct_correction has loaded before calling
     this. */
  view->tiltDegrees = 20;
  view->panDegrees = 40;
  view->zoomPercent = 80;
}

static void
off_centre_panorama (G_GNUC_UNUSED WRPCLens * lens, WRPCView * view,
    G_GNUC_UNUSED WRPCSampling * sampling)
{
  /* A fixed mode takes its circle from the view record, while offset_circle_equirect sets the same
     property names in the lens record. */
  view->centerX = 36;
  view->centerY = 31;
  view->radius = 25;
  view->rotation = 3;
}

/* Nearest, antialiased: the view shrinks the 80 x 60 source to 24 x 18. */
static void
antialiased_nearest (WRPCLens * lens, WRPCView * view, WRPCSampling * sampling)
{
  (void) lens;
  view->hfovDegrees = 150;
  sampling->antialias = WRPC_ANTIALIAS_ON;
}

/* One comparison: the properties for the element and the records for the library must say the same
   thing, each in its own terms. NULL records leave the library's defaults. */
typedef struct {
  const char *properties;
  RecordsFunc records;
  gint mode;                    /* -1: a camera view */
  gint width, height;           /* 0: as the element chooses */
  gint expected_width, expected_height;
} Case;

/* The entry of 61 x 45 covers an odd size, where a 4:2:0 chroma plane is 31 x 23. The entries with
   size 0 check the size the element chooses by itself. */
static const Case kCases[] = {
  {"", NULL, -1, 64, 48, 64, 48},
  {"lens=equisolid lens-fov=190 yaw=30 pitch=-10 roll=5 fov=100 "
        "interp=bilinear fill-u=90 fill-v=200", equisolid_view, -1, 61, 45, 61, 45},
  {"lens=stereographic center-x=44 center-y=28 radius=26 view=equirect "
        "fov=200 vfov=100 fill-y=235 fill-u=60", offset_circle_equirect, -1,
      96, 40, 96, 40},
  {"lens=kb focal-x=20 focal-y=21 kb-k1=0.05 kb-k2=-0.01 view=cylindrical "
        "mount=ceiling fov=120 vfov=80 pitch=-20 interp=bilinear",
      kannala_brandt_ceiling, -1, 72, 40, 72, 40},
  {"view=equirect mount=ceiling fov=360 vfov=80 elevation=-40",
      ceiling_horizon, -1, 144, 32, 144, 32},
  /* Without a size downstream: the source size, or the panorama's shape. */
  {"view=flat", NULL, -1, 0, 0, SRC_WIDTH, SRC_HEIGHT},
  {"mode=view-angle-outward tilt=20 pan=40 zoom=80", angle_view_mode, 16, 0, 0,
      SRC_WIDTH, SRC_HEIGHT},
  {"mode=panorama center-x=36 center-y=31 radius=25 rotation=3",
      off_centre_panorama, 0, 0, 0, 120, 30},
  {"mode=double-panorama", NULL, 3, 0, 0, 90, 44},
  {"fov=150 antialias=true", antialiased_nearest, -1, 24, 18, 24, 18},
};

/* Runs the ten cases in each of the four formats, with a new element every time, so that no
   setting or map carries over from one case to the next. */
GST_START_TEST (test_frames_equal_direct_library_calls)
{
  for (guint f = 0; f < G_N_ELEMENTS (kFormats); f++) {
    const GstVideoFormat format = gst_video_format_from_string (kFormats[f]);
    for (guint i = 0; i < G_N_ELEMENTS (kCases); i++) {
      const Case *c = &kCases[i];
      GstHarness *h = harness_new (c->properties, kFormats[f], c->width,
          c->height);
      GstBuffer *actual = push_pull (h, format);
      GstVideoInfo info;
      /* The size is checked before the picture, because assert_shows_frame reads both frames at
         the negotiated size and the expected one is made at the size of the case. */
      negotiated_output (h, &info);
      fail_unless_equals_int (GST_VIDEO_INFO_WIDTH (&info), c->expected_width);
      fail_unless_equals_int (GST_VIDEO_INFO_HEIGHT (&info),
          c->expected_height);
      GstBuffer *expected = direct_correction (format, c->expected_width,
          c->expected_height, c->records, c->mode);
      gchar *what = g_strdup_printf ("%s, %s", kFormats[f], c->properties);
      assert_shows_frame (h, actual, expected, what);
      g_free (what);
      gst_buffer_unref (expected);
      gst_buffer_unref (actual);
      gst_harness_teardown (h);
    }
  }
}

GST_END_TEST;

/* Every format of the pad templates, through the element and through the
 * library directly on the same bytes: the same output, with no conversion
 * on either side (RGBA and YUY2 among them, as cameras and GL hand them). */
static const struct
{
  const char *gst;
  /* RGBx and RGBA share one constant, as do the other three pairs with an x: the fourth byte is
     handled like alpha and is compared too. */
  int32_t library;
} kEveryFormat[] = {
  {"I420", WRPC_FORMAT_I420}, {"YV12", WRPC_FORMAT_YV12},
  {"NV12", WRPC_FORMAT_NV12}, {"NV21", WRPC_FORMAT_NV21},
  {"NV16", WRPC_FORMAT_NV16}, {"Y42B", WRPC_FORMAT_I422},
  {"Y444", WRPC_FORMAT_I444}, {"YUY2", WRPC_FORMAT_YUY2},
  {"UYVY", WRPC_FORMAT_UYVY}, {"GRAY8", WRPC_FORMAT_GRAY8},
  {"RGB", WRPC_FORMAT_RGB24}, {"BGR", WRPC_FORMAT_BGR24},
  {"RGBA", WRPC_FORMAT_RGBA}, {"BGRA", WRPC_FORMAT_BGRA},
  {"ARGB", WRPC_FORMAT_ARGB}, {"ABGR", WRPC_FORMAT_ABGR},
  {"RGBx", WRPC_FORMAT_RGBA}, {"BGRx", WRPC_FORMAT_BGRA},
  {"xRGB", WRPC_FORMAT_ARGB}, {"xBGR", WRPC_FORMAT_ABGR},
  {"P010_10LE", WRPC_FORMAT_P010}, {"I420_10LE", WRPC_FORMAT_I420_10},
  {"I422_10LE", WRPC_FORMAT_I422_10}, {"Y444_10LE", WRPC_FORMAT_I444_10},
  {"GRAY16_LE", WRPC_FORMAT_GRAY16},
};

/* The frame's planes as this test reads GStreamer's layout: U and V by
 * component for three planes, the pair plane, or plane 0 alone. */
static WRPCImage
any_format_image (GstVideoFrame * frame, int32_t format)
{
  const guint planes = GST_VIDEO_FRAME_N_PLANES (frame);
  WRPCImage image = {
    .format = format,
    .width = GST_VIDEO_FRAME_WIDTH (frame),
    .height = GST_VIDEO_FRAME_HEIGHT (frame),
    .strideY = GST_VIDEO_FRAME_PLANE_STRIDE (frame, 0),
    .planeY = GST_VIDEO_FRAME_PLANE_DATA (frame, 0),
  };
  /* With one plane the U and V fields stay NULL and 0 from the initialiser. With two, planeV stays
     NULL, since the pair plane is given as planeU. */
  if (planes == 2) {
    image.strideU = GST_VIDEO_FRAME_PLANE_STRIDE (frame, 1);
    image.planeU = GST_VIDEO_FRAME_PLANE_DATA (frame, 1);
  } else if (planes == 3) {
    /* Taken by component and not by plane, so U is U in YV12 too, whose plane 1 holds V. The frame
       can therefore be handed over under its own format. */
    image.strideU = GST_VIDEO_FRAME_COMP_STRIDE (frame, 1);
    image.strideV = GST_VIDEO_FRAME_COMP_STRIDE (frame, 2);
    image.planeU = GST_VIDEO_FRAME_COMP_DATA (frame, 1);
    image.planeV = GST_VIDEO_FRAME_COMP_DATA (frame, 2);
  }
  return image;
}

GST_START_TEST (test_every_format_equals_direct_library_calls)
{
  /* The odd height makes the 4:2:0 formats round their chroma up, to 23 rows. */
  const gint width = 70, height = 45;
  for (guint f = 0; f < G_N_ELEMENTS (kEveryFormat); f++) {
    const char *name = kEveryFormat[f].gst;
    const GstVideoFormat format = gst_video_format_from_string (name);
    GstVideoInfo in_info, out_info;
    gst_video_info_set_format (&in_info, format, SRC_WIDTH, SRC_HEIGHT);
    gst_video_info_set_format (&out_info, format, width, height);
    /* Random bytes, 10-bit samples kept to their 10 bits. */
    GstBuffer *in = gst_buffer_new_allocate (NULL, in_info.size, NULL);
    GstMapInfo map;
    fail_unless (gst_buffer_map (in, &map, GST_MAP_WRITE));
    /* Seeded by the place in the list, so each run has the same bytes and a failure can be
       repeated. */
    GRand *rand = g_rand_new_with_seed (f + 1);
    /* GRAY16_LE does not match and keeps all 16 bits of each sample. */
    const gboolean ten_bits = strstr (name, "10LE") != NULL;
    for (gsize i = 0; i < map.size; i++)
      map.data[i] = (guint8) g_rand_int (rand);
    if (ten_bits)
      for (gsize i = 0; i + 1 < map.size; i += 2) {
        guint16 v;
        memcpy (&v, map.data + i, 2);
        /* P010 holds its ten bits at the top of the word, the other 10-bit formats at the bottom:
           0xABCD becomes 0xABC0 in P010 and 0x3CD in the others. */
        v = format == GST_VIDEO_FORMAT_P010_10LE ? (guint16) (v & 0xFFC0)
            : (guint16) (v & 0x3FF);
        memcpy (map.data + i, &v, 2);
      }
    g_rand_free (rand);
    gst_buffer_unmap (in, &map);
    GST_BUFFER_PTS (in) = 0;

    GstHarness *h = harness_new ("yaw=20 fov=150 interp=bilinear", name,
        width, height);
    /* Only a reference is pushed, because the same input is mapped again below for the direct
       call. */
    fail_unless (gst_harness_push (h, gst_buffer_ref (in)) == GST_FLOW_OK,
        "%s", name);
    GstBuffer *actual = gst_harness_pull (h);
    fail_unless (actual != NULL);

    GstBuffer *expected = gst_buffer_new_allocate (NULL, out_info.size, NULL);
    GstVideoFrame src, dst, got;
    /* The direct call is written out here because direct_correction makes its own pattern and
       knows the 4:2:0 formats only. */
    fail_unless (gst_video_frame_map (&src, &in_info, in, GST_MAP_READ));
    fail_unless (gst_video_frame_map (&dst, &out_info, expected,
            GST_MAP_WRITE));
    fail_unless (gst_video_frame_map (&got, &out_info, actual, GST_MAP_READ));
    const WRPCImage src_image = any_format_image (&src, kEveryFormat[f].library);
    const WRPCImage dst_image = any_format_image (&dst, kEveryFormat[f].library);
    WRPCLens lens;
    WRPCView view;
    WRPCSampling sampling;
    WRPC_DefaultLens (&lens, SRC_WIDTH, SRC_HEIGHT);
    WRPC_DefaultView (&view);
    view.yawDegrees = 20;
    view.hfovDegrees = 150;
    /* The default fill is the black of the format, so the defaults are asked for by format and not
       through WRPC_DefaultSampling. */
    WRPC_DefaultFormatSampling (&sampling, kEveryFormat[f].library);
    sampling.interpolation = WRPC_INTERP_BILINEAR;
    WRPCHandle *handle = NULL;
    fail_unless_equals_int (WRPC_Create (width, height, &handle), WRPC_OK);
    fail_unless (WRPC_Configure (handle, &src_image, &dst_image, &lens, &view,
            &sampling) == WRPC_OK, "%s", name);
    fail_unless_equals_int (WRPC_Correct (handle, &src_image, &dst_image),
        WRPC_OK);
    WRPC_Destroy (handle);
    /* Plane by plane, the bytes of each row the format holds. */
    const WRPCImage got_image = any_format_image (&got, kEveryFormat[f].library);
    const guint8 *got_planes[] = { got_image.planeY, got_image.planeU,
      got_image.planeV
    };
    const guint8 *want_planes[] = { dst_image.planeY, dst_image.planeU,
      dst_image.planeV
    };
    const int32_t got_strides[] = { got_image.strideY, got_image.strideU,
      got_image.strideV
    };
    const int32_t want_strides[] = { dst_image.strideY, dst_image.strideU,
      dst_image.strideV
    };
    /* All three slots are visited for every format. A slot the format does not use has NULL
       pointers, so the loop relies on WRPC_PlaneSize giving 0 rows for it. */
    for (int32_t p = 0; p < 3; p++) {
      int32_t row_bytes = 0, rows = 0;
      fail_unless_equals_int (WRPC_PlaneSize (&dst_image, p, &row_bytes,
              &rows), WRPC_OK);
      /* Only row_bytes of each row are compared: the rest, up to the stride, is padding whose
         content is not defined. */
      for (int32_t y = 0; y < rows; y++)
        fail_unless (memcmp (got_planes[p] + (gsize) y * got_strides[p],
                want_planes[p] + (gsize) y * want_strides[p],
                (gsize) row_bytes) == 0, "%s: plane %d, row %d", name, p, y);
    }
    gst_video_frame_unmap (&got);
    gst_video_frame_unmap (&dst);
    gst_video_frame_unmap (&src);
    gst_buffer_unref (expected);
    gst_buffer_unref (actual);
    gst_buffer_unref (in);
    gst_harness_teardown (h);
  }
}

GST_END_TEST;

/* ---- Bands ------------------------------------------------------------------ */

GST_START_TEST (test_four_threads_equal_one)
{
  /* The output must not depend on how the frame is cut into bands: two elements that differ in
     threads alone must agree in every sample. */
  for (guint f = 0; f < G_N_ELEMENTS (kFormats); f++) {
    const GstVideoFormat format = gst_video_format_from_string (kFormats[f]);
    GstBuffer *frames[2];
    const char *threads[2] = { "threads=1", "threads=4" };
    GstHarness *harnesses[2];
    for (guint t = 0; t < 2; t++) {
      gchar *properties = g_strdup_printf ("%s lens=equisolid yaw=20 "
          "interp=bilinear", threads[t]);
      /* 98 rows do not divide by 4, so the four bands cannot all have the same height. */
      harnesses[t] = harness_new (properties, kFormats[f], 150, 98);
      g_free (properties);
      frames[t] = push_pull (harnesses[t], format);
    }
    GstVideoInfo info;
    /* One description serves both frames, as both harnesses ask for the same format and size. */
    negotiated_output (harnesses[0], &info);
    GstVideoFrame a, b;
    fail_unless (gst_video_frame_map (&a, &info, frames[0], GST_MAP_READ));
    fail_unless (gst_video_frame_map (&b, &info, frames[1], GST_MAP_READ));
    gchar *where = NULL;
    /* The frame made with one thread is the expected one; the text names the sample of the
       four-thread frame that differs. */
    fail_unless (frames_equal (&b, &a, &where), "%s: %s", kFormats[f], where);
    gst_video_frame_unmap (&b);
    gst_video_frame_unmap (&a);
    for (guint t = 0; t < 2; t++) {
      gst_buffer_unref (frames[t]);
      gst_harness_teardown (harnesses[t]);
    }
  }
}

GST_END_TEST;

/* ---- Live re-aim ------------------------------------------------------------ */

static void
equisolid_yaw_20 (WRPCLens * lens, WRPCView * view,
    G_GNUC_UNUSED WRPCSampling * sampling)
{
  /* The library's side of "lens=equisolid yaw=20" in test_strides_from_video_meta. */
  lens->projection = WRPC_LENS_EQUISOLID;
  view->yawDegrees = 20;
}

static void
yaw_40 (G_GNUC_UNUSED WRPCLens * lens, WRPCView * view,
    G_GNUC_UNUSED WRPCSampling * sampling)
{
  view->yawDegrees = 40;
}

/* shows_frame without the text, for tests in which a difference is an allowed answer. */
static gboolean
shows (GstHarness * h, GstBuffer * actual, GstBuffer * expected)
{
  gchar *where = NULL;
  const gboolean equal = shows_frame (h, actual, expected, &where);
  g_free (where);
  return equal;
}

/* The frame right after a change may still show the old view or already the new one, but it must
   be one of the two whole and not a mix. The second frame after the change must show the new view. */
GST_START_TEST (test_property_change_shows_within_two_buffers)
{
  const GstVideoFormat format = GST_VIDEO_FORMAT_I420;
  GstBuffer *before = direct_correction (format, 64, 48, NULL, -1);
  GstBuffer *after = direct_correction (format, 64, 48, yaw_40, -1);

  GstHarness *h = harness_new ("threads=2", "I420", 64, 48);
  GstBuffer *first = push_pull (h, format);
  fail_unless (shows (h, first, before));
  /* Guards the test itself: if the two views looked alike on this pattern, the checks below would
     prove nothing. */
  fail_if (shows (h, first, after), "yaw 40 looks like yaw 0");
  g_object_set (h->element, "yaw", 40.0, NULL);
  GstBuffer *second = push_pull (h, format);
  fail_unless (shows (h, second, before) || shows (h, second, after),
      "a frame through half-built maps");
  GstBuffer *third = push_pull (h, format);
  fail_unless (shows (h, third, after), "the new yaw did not show by the "
      "second buffer after the change");
  /* Back again, and a change of threads alone keeps the view. */
  g_object_set (h->element, "yaw", 0.0, NULL);
  /* Not looked at, since this frame may show either view. */
  gst_buffer_unref (push_pull (h, format));
  /* Set right after the yaw has changed back: a new number of threads must neither lose that
     change nor bring the old view back. */
  g_object_set (h->element, "threads", 3, NULL);
  GstBuffer *back = push_pull (h, format);
  fail_unless (shows (h, back, before));

  for (GstBuffer ** b = (GstBuffer *[]) { first, second, third, back, before,
        after, NULL }; *b; b++)
    gst_buffer_unref (*b);
  gst_harness_teardown (h);
}

GST_END_TEST;

/* The element posted an error whose text names `status`. */
static void
assert_error_names (GstBus * bus, const char *status)
{
  /* Drops other messages queued before the error and does not wait, so the error must have been
     posted by the time the push returned. */
  GstMessage *message = gst_bus_pop_filtered (bus, GST_MESSAGE_ERROR);
  fail_unless (message != NULL, "no error posted");
  GError *error = NULL;
  gst_message_parse_error (message, &error, NULL);
  fail_unless (strstr (error->message, status) != NULL, "%s", error->message);
  g_error_free (error);
  gst_message_unref (message);
}

static void
zoom_70 (G_GNUC_UNUSED WRPCLens * lens, WRPCView * view,
    G_GNUC_UNUSED WRPCSampling * sampling)
{
  view->zoomPercent = 70;
}

/* The fixed modes build whole, on a worker: a change shows by the second
 * buffer too, and a refusal a buffer after the change. */
GST_START_TEST (test_fixed_mode_re_aim)
{
  const GstVideoFormat format = GST_VIDEO_FORMAT_I420;
  /* 9 is the number of the mode that the element calls radial, so both sides use the same
     geometry. */
  GstBuffer *before = direct_correction (format, 64, 48, NULL, 9);
  GstBuffer *after = direct_correction (format, 64, 48, zoom_70, 9);
  GstHarness *h = harness_new ("mode=radial", "I420", 64, 48);
  GstBus *bus = gst_bus_new ();
  gst_element_set_bus (h->element, bus);
  GstBuffer *first = push_pull (h, format);
  fail_unless (shows (h, first, before));
  /* Guards the test: without a visible change of zoom, the checks after it could not tell the old
     maps from the new. */
  fail_if (shows (h, first, after), "zoom 70 looks like zoom 50");
  g_object_set (h->element, "zoom", 70, NULL);
  GstBuffer *second = push_pull (h, format);
  fail_unless (shows (h, second, before) || shows (h, second, after));
  GstBuffer *third = push_pull (h, format);
  fail_unless (shows (h, third, after));

  /* Sampling is for camera views only: the modes do not read interp (as
   * the tool and the module say), so the picture stays. */
  g_object_set (h->element, "interp", WRPC_INTERP_BILINEAR, NULL);
  /* Gives a change of picture the one buffer it may take; only the next frame is checked, which
     must still be the one with zoom 70. */
  gst_buffer_unref (push_pull (h, format));
  GstBuffer *bilinear = push_pull (h, format);
  fail_unless (shows (h, bilinear, after));
  gst_buffer_unref (bilinear);
  gst_element_set_bus (h->element, NULL);
  gst_object_unref (bus);
  for (GstBuffer ** b = (GstBuffer *[]) { first, second, third, before, after,
        NULL }; *b; b++)
    gst_buffer_unref (*b);
  gst_harness_teardown (h);
}

GST_END_TEST;

/* A control binding re-aims by buffer time: yaw steps from 0 to 40 at the
 * second buffer, which shows by the third. */
GST_START_TEST (test_controlled_property_follows_buffer_time)
{
  const GstVideoFormat format = GST_VIDEO_FORMAT_NV12;
  GstBuffer *before = direct_correction (format, 64, 48, NULL, -1);
  GstBuffer *after = direct_correction (format, 64, 48, yaw_40, -1);
  GstHarness *h = harness_new ("", "NV12", 64, 48);
  GstControlSource *steps = gst_interpolation_control_source_new ();
  /* Without interpolation a value holds until the next step, so the yaw is 0 before the second
     buffer's time and 40 from it on, with no angle between. */
  g_object_set (steps, "mode", GST_INTERPOLATION_MODE_NONE, NULL);
  const GstClockTime frame = GST_SECOND / 30;
  gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (steps),
      0, 0.0);
  gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (steps),
      frame, 40.0);
  /* An absolute binding passes the source's numbers on as they are, here degrees. The plain direct
     binding would stretch 0 to 1 over the property's range. */
  gst_object_add_control_binding (GST_OBJECT (h->element),
      gst_direct_control_binding_new_absolute (GST_OBJECT (h->element), "yaw",
          steps));
  gst_object_unref (steps);

  GstBuffer *shown[3];
  for (guint i = 0; i < G_N_ELEMENTS (shown); i++) {
    GstBuffer *in = pattern_buffer (format, SRC_WIDTH, SRC_HEIGHT);
    /* Each buffer needs its own time, as that is what the controlled value is looked up by;
       pattern_buffer gives them all time 0. */
    GST_BUFFER_PTS (in) = i * frame;
    fail_unless_equals_int (gst_harness_push (h, in), GST_FLOW_OK);
    shown[i] = gst_harness_pull (h);
  }
  /* The frame between is not checked: the yaw changes at that very buffer, so it may show either
     view. */
  fail_unless (shows (h, shown[0], before));
  fail_unless (shows (h, shown[2], after), "the controlled yaw did not show");
  for (guint i = 0; i < G_N_ELEMENTS (shown); i++)
    gst_buffer_unref (shown[i]);
  gst_buffer_unref (before);
  gst_buffer_unref (after);
  gst_harness_teardown (h);
}

GST_END_TEST;

/* A refused view mid-stream is an element error naming the status. */
GST_START_TEST (test_refused_view_names_the_status)
{
  GstHarness *h = harness_new ("", "I420", 64, 48);
  GstBus *bus = gst_bus_new ();
  gst_element_set_bus (h->element, bus);
  /* A good frame goes first, so that the refusal meets a running stream and not the first
     negotiation. */
  gst_buffer_unref (push_pull (h, GST_VIDEO_FORMAT_I420));
  /* Flat views stop short of 180 degrees. */
  g_object_set (h->element, "fov", 200.0, NULL);
  /* The property's range lets 200 through; it is the library that refuses it for a flat view, and
     the push of the next buffer already returns the error. */
  fail_unless_equals_int (gst_harness_push (h, pattern_buffer
          (GST_VIDEO_FORMAT_I420, SRC_WIDTH, SRC_HEIGHT)), GST_FLOW_ERROR);
  assert_error_names (bus, "WRPC_ERR_VIEW_FIELD_OF_VIEW");
  gst_element_set_bus (h->element, NULL);
  gst_object_unref (bus);
  gst_harness_teardown (h);
}

GST_END_TEST;

#ifdef WRP_CALIBRATION_FILES
/* A camera chain's double sphere made at twice the pattern's size. */
static const char kCalibration[] =
    "cam0:\n  camera_model: ds\n  distortion_model: none\n"
    "  intrinsics: [-0.2, 0.6, 22.0, 22.5, 79.5, 59.5]\n  resolution: [160, 120]\n";

static void
calibrated_ds (WRPCLens * lens, WRPCView * view,
    G_GNUC_UNUSED WRPCSampling * sampling)
{
  /* What the element should make of kCalibration, worked out by hand. The file is for 160 x 120
     and the source is 80 x 60, so lengths in pixels are halved while xi and alpha have no size and
     stay. */
  lens->projection = WRPC_LENS_DOUBLE_SPHERE;
  lens->xi = -0.2;
  lens->alpha = 0.6;
  /* Halved, about the corner in pixel-centre terms: (c + 0.5) / 2 - 0.5. */
  lens->fx = 11.0;
  /* 22.5 / 2 = 11.25. For the centre below, (79.5 + 0.5) / 2 - 0.5 = 39.5 and (59.5 + 0.5) / 2 -
     0.5 = 29.5. */
  lens->fy = 11.25;
  lens->cx = 39.5;
  lens->cy = 29.5;
  /* The file gives no field of view, so the expected lens takes the limit its own parameters
     allow. The call must come after they are set, since it reads them from the lens. */
  fail_unless_equals_int (WRPC_LensFieldLimit (lens, &lens->fovDegrees),
      WRPC_OK);
  /* Not from the file: it matches the fov=120 that the test sets beside the calibration. */
  view->hfovDegrees = 120;
}

/* calibration= gives the file's lens fitted to the source, as the library
 * takes it; a refused file names itself, its line and its field. */
GST_START_TEST (test_calibration_file_gives_the_lens)
{
  gchar *path = g_build_filename (g_get_tmp_dir (), "wrp-gst-calibration.yaml",
      NULL);
  fail_unless (g_file_set_contents (path, kCalibration, -1, NULL));
  /* Used for both harnesses: the second element gets the same path after the content of the file
     has been replaced. */
  gchar *properties = g_strdup_printf ("fov=120 calibration=%s", path);
  GstHarness *h = harness_new (properties, "I420", 64, 48);
  GstBuffer *actual = push_pull (h, GST_VIDEO_FORMAT_I420);
  GstBuffer *expected = direct_correction (GST_VIDEO_FORMAT_I420, 64, 48,
      calibrated_ds, -1);
  assert_shows_frame (h, actual, expected, properties);
  gst_buffer_unref (expected);
  gst_buffer_unref (actual);
  gst_harness_teardown (h);

  /* Two intrinsics where the double sphere file above has six. They stand on the third line, which
     is the 3 in the expected message. */
  fail_unless (g_file_set_contents (path,
          "cam0:\n  camera_model: ds\n  intrinsics: [0.1, 0.5]\n", -1, NULL));
  h = harness_new (properties, "I420", 64, 48);
  GstBus *bus = gst_bus_new ();
  gst_element_set_bus (h->element, bus);
  /* Refused when the caps arrive: the stream does not start. */
  fail_if (gst_harness_push (h, pattern_buffer (GST_VIDEO_FORMAT_I420,
              SRC_WIDTH, SRC_HEIGHT)) == GST_FLOW_OK);
  /* The expected text starts after the path, which depends on the machine's temporary directory. */
  assert_error_names (bus, ":3: cam0.intrinsics: has 2 numbers");
  gst_element_set_bus (h->element, NULL);
  gst_object_unref (bus);
  gst_harness_teardown (h);
  g_unlink (path);
  g_free (properties);
  g_free (path);
}

GST_END_TEST;
#endif

/* An output beyond the library's capacity is refused with a message that
 * names the size asked for and the largest the library takes. */
GST_START_TEST (test_capacity_refusal_names_the_size_and_the_limit)
{
  /* 16384 * 16384 is 268435456 pixels, twice the 134217728 that the details must name. */
  GstHarness *h = harness_new ("", "I420", 16384, 16384);
  GstBus *bus = gst_bus_new ();
  gst_element_set_bus (h->element, bus);
  /* The size is known when the caps are negotiated, so not even the first buffer gets through. */
  fail_if (gst_harness_push (h, pattern_buffer (GST_VIDEO_FORMAT_I420,
              SRC_WIDTH, SRC_HEIGHT)) == GST_FLOW_OK);
  GstMessage *message = gst_bus_pop_filtered (bus, GST_MESSAGE_ERROR);
  fail_unless (message != NULL, "no error posted");
  GError *error = NULL;
  gchar *debug = NULL;
  gst_message_parse_error (message, &error, &debug);
  fail_unless (strstr (error->message, "16384x16384") != NULL
      && strstr (error->message, "WRPC_ERR_CAPACITY") != NULL, "%s",
      error->message);
  /* Size and status are in the message itself, the limit in its debug text, so both parts are
     read. */
  fail_unless (debug != NULL && strstr (debug, "134217728 pixels in all") != NULL,
      "%s", debug ? debug : "(no details)");
  g_error_free (error);
  g_free (debug);
  gst_message_unref (message);
  gst_element_set_bus (h->element, NULL);
  gst_object_unref (bus);
  gst_harness_teardown (h);
}

GST_END_TEST;

/* ---- Negotiation ------------------------------------------------------------ */

GST_START_TEST (test_unsupported_caps_refused_at_negotiation)
{
  GstHarness *h = gst_harness_new ("wrpcorrect");
  GstBus *bus = gst_bus_new ();
  gst_element_set_bus (h->element, bus);
  gst_harness_set_src_caps_str (h, "video/x-raw,format=RGB16,width=64,"
      "height=48,framerate=30/1");
  /* Two bytes for each RGB16 pixel: the buffer has the right size, so the format is the only
     reason to refuse it. */
  fail_unless_equals_int (gst_harness_push (h, gst_buffer_new_allocate (NULL,
              64 * 48 * 2, NULL)), GST_FLOW_NOT_NEGOTIATED);
  /* The refusal names the format and the formats the element takes. */
  GstMessage *message = gst_bus_pop_filtered (bus, GST_MESSAGE_ERROR);
  fail_unless (message != NULL);
  GError *error = NULL;
  gst_message_parse_error (message, &error, NULL);
  fail_unless (strstr (error->message, "cannot take RGB16") != NULL, "%s",
      error->message);
  /* Three samples of the list of formats: a planar, a packed YUV and an RGB one. */
  fail_unless (strstr (error->message, "I420") != NULL
      && strstr (error->message, "YUY2") != NULL
      && strstr (error->message, "RGBA") != NULL, "%s", error->message);
  g_error_free (error);
  gst_message_unref (message);
  gst_element_set_bus (h->element, NULL);
  gst_object_unref (bus);
  gst_harness_teardown (h);

  /* The same format on both sides. */
  h = harness_new ("", "I420", 64, 48);
  /* Replaces the I420 that harness_new asked for before the first push. I420 in and NV12 out would
     need a conversion, which the element does not offer. */
  gst_harness_set_sink_caps_str (h, "video/x-raw,format=NV12");
  fail_unless_equals_int (gst_harness_push (h, pattern_buffer
          (GST_VIDEO_FORMAT_I420, SRC_WIDTH, SRC_HEIGHT)),
      GST_FLOW_NOT_NEGOTIATED);
  gst_harness_teardown (h);
}

GST_END_TEST;

/* A caps change mid-stream, while a re-aim is being built, rebuilds the maps
 * for the new geometry and the newest settings. */
GST_START_TEST (test_caps_change_rebuilds)
{
  GstHarness *h = harness_new ("", "I420", 64, 48);
  gst_buffer_unref (push_pull (h, GST_VIDEO_FORMAT_I420));
  /* The new yaw may still be in the making when the caps change below, and it must not be lost
     with the old maps. */
  g_object_set (h->element, "yaw", 40.0, NULL);
  gst_buffer_unref (push_pull (h, GST_VIDEO_FORMAT_I420));
  /* The downstream side changes first: with I420 still asked for there, the NV12 caps of the
     source could not be negotiated. */
  gst_harness_set_sink_caps_str (h, "video/x-raw,format=NV12,width=40,height=30");
  set_source_caps (h, "NV12");
  /* The first frame after the change is already checked, with no buffer let through as after a
     re-aim: maps for 64 x 48 cannot serve a 40 x 30 output. */
  GstBuffer *actual = push_pull (h, GST_VIDEO_FORMAT_NV12);
  GstBuffer *expected = direct_correction (GST_VIDEO_FORMAT_NV12, 40, 30,
      yaw_40, -1);
  assert_shows_frame (h, actual, expected, "after a caps change");
  gst_buffer_unref (expected);
  gst_buffer_unref (actual);
  gst_harness_teardown (h);
}

GST_END_TEST;

/* Buffers whose video meta gives strides of their own are read with those,
 * and the caps' strides again afterwards. */
GST_START_TEST (test_strides_from_video_meta)
{
  for (guint f = 0; f < G_N_ELEMENTS (kFormats); f++) {
    const GstVideoFormat format = gst_video_format_from_string (kFormats[f]);
    GstHarness *h = harness_new ("lens=equisolid yaw=20", kFormats[f], 64, 48);
    GstBuffer *expected = direct_correction (format, 64, 48, equisolid_yaw_20,
        -1);
    /* The padding is 24 bytes, then none, then 24 + 8 * 2 = 40, so the strides differ at each
       buffer while the caps stay the same. All three must give the one expected picture. */
    for (gint i = 0; i < 3; i++) {
      GstBuffer *in = i == 1 ? pattern_buffer (format, SRC_WIDTH, SRC_HEIGHT)
          : padded_pattern_buffer (format, 24 + 8 * i);
      fail_unless_equals_int (gst_harness_push (h, in), GST_FLOW_OK);
      GstBuffer *actual = gst_harness_pull (h);
      gchar *what = g_strdup_printf ("%s, buffer %d", kFormats[f], i);
      assert_shows_frame (h, actual, expected, what);
      g_free (what);
      gst_buffer_unref (actual);
    }
    gst_buffer_unref (expected);
    gst_harness_teardown (h);
  }
}

GST_END_TEST;

/* A new geometry while playing renegotiates its default output size. */
GST_START_TEST (test_mode_change_renegotiates_default_size)
{
  /* With no size downstream the element chooses, at first the 80 x 60 of the source. Mode 0 has
     another default, so the caps must change without a new event from upstream. */
  GstHarness *h = harness_new ("", "I420", 0, 0);
  gst_buffer_unref (push_pull (h, GST_VIDEO_FORMAT_I420));
  g_object_set (h->element, "mode", 0, NULL);
  /* Two frames may pass before the new size is required; their size is not looked at. */
  for (gint i = 0; i < 2; i++)
    gst_buffer_unref (push_pull (h, GST_VIDEO_FORMAT_I420));
  GstBuffer *actual = push_pull (h, GST_VIDEO_FORMAT_I420);
  GstVideoInfo info;
  negotiated_output (h, &info);
  /* The same 120 x 30 that the panorama entry of kCases expects for this source. */
  fail_unless_equals_int (GST_VIDEO_INFO_WIDTH (&info), 120);
  fail_unless_equals_int (GST_VIDEO_INFO_HEIGHT (&info), 30);
  GstBuffer *expected = direct_correction (GST_VIDEO_FORMAT_I420, 120, 30, NULL,
      0);
  assert_shows_frame (h, actual, expected, "panorama after the camera view");
  gst_buffer_unref (expected);
  gst_buffer_unref (actual);
  gst_harness_teardown (h);
}

GST_END_TEST;

/* ---- The image circle ------------------------------------------------------ */

#define CIRCLE_WIDTH 320
/* Less than the diameter in the circle test, 2 * 104.6 = 209.2, which is why the picture is cut at
   top and bottom. */
#define CIRCLE_HEIGHT 180

/* A fisheye frame (I420): a checkered picture in a circle cut at the top and
 * bottom, on a black surround, the rim anti-aliased by 4 x 4 samples. */
static GstBuffer *
fisheye_buffer (gdouble cx, gdouble cy, gdouble radius)
{
  GstVideoInfo info;
  gst_video_info_set_format (&info, GST_VIDEO_FORMAT_I420, CIRCLE_WIDTH,
      CIRCLE_HEIGHT);
  GstBuffer *buffer = gst_buffer_new_allocate (NULL, info.size, NULL);
  GstVideoFrame frame;
  fail_unless (gst_video_frame_map (&frame, &info, buffer, GST_MAP_WRITE));
  for (gint y = 0; y < CIRCLE_HEIGHT; y++)
    for (gint x = 0; x < CIRCLE_WIDTH; x++) {
      /* Squares of 12 pixels, light and dark by turns, both well above the 16 of the surround, so
         that the edge of the circle is the same kind of step everywhere. */
      const gint checker = ((x / 12) + (y / 12)) % 2 ? 200 : 90;
      /* Counts how many of the pixel's 16 sample points, at 1/8, 3/8, 5/8 and 7/8 along each side,
         lie in the circle. The pixel mixes picture and surround by that count: 8 inside with a
         checker of 200 give (8 * 200 + 8 * 16) / 16 = 108. */
      gint inside = 0;
      for (gint j = 0; j < 4; j++)
        for (gint i = 0; i < 4; i++) {
          const gdouble dx = x + (i + 0.5) / 4 - cx, dy = y + (j + 0.5) / 4 - cy;
          inside += dx * dx + dy * dy < radius * radius;
        }
      *sample_at (&frame, 0, x, y) = (guint8) ((inside * checker + (16 - inside) * 16) / 16);
    }
  /* No colour: 128 is neutral for U and V. A whole row can be set at once because the samples of
     an I420 chroma plane lie side by side. */
  for (guint c = 1; c < 3; c++)
    for (gint y = 0; y < GST_VIDEO_FRAME_COMP_HEIGHT (&frame, c); y++)
      memset (sample_at (&frame, c, 0, y), 128, GST_VIDEO_FRAME_COMP_WIDTH (&frame, c));
  gst_video_frame_unmap (&frame);
  GST_BUFFER_PTS (buffer) = 0;
  GST_BUFFER_DURATION (buffer) = GST_SECOND / 30;
  return buffer;
}

static GstHarness *
circle_harness (const char *properties)
{
  GstHarness *h = element_harness (properties);
  gchar *caps = g_strdup_printf ("video/x-raw,format=I420,width=%d,height=%d,"
      "framerate=30/1", CIRCLE_WIDTH, CIRCLE_HEIGHT);
  gst_harness_set_src_caps_str (h, caps);
  /* The same caps on both sides, so the output has the size of the input and the tests can compare
     buffers byte by byte. */
  gst_harness_set_sink_caps_str (h, caps);
  g_free (caps);
  return h;
}

/* Like push_pull, for a buffer made by the caller. The push takes it over, so it must not be used
   or released afterwards. */
static GstBuffer *
push_pull_buffer (GstHarness * h, GstBuffer * buffer)
{
  fail_unless_equals_int (gst_harness_push (h, buffer), GST_FLOW_OK);
  GstBuffer *out = gst_harness_pull (h);
  fail_unless (out != NULL);
  return out;
}

static gboolean
buffers_equal (GstBuffer * a, GstBuffer * b)
{
  GstMapInfo ma, mb;
  fail_unless (gst_buffer_map (a, &ma, GST_MAP_READ));
  fail_unless (gst_buffer_map (b, &mb, GST_MAP_READ));
  /* Compares all bytes, row padding included. That suits the frames of circle_harness: I420 rows
     of 320 and 160 bytes need no padding, so each byte belongs to the picture. */
  const gboolean equal = ma.size == mb.size && memcmp (ma.data, mb.data, ma.size) == 0;
  gst_buffer_unmap (b, &mb);
  gst_buffer_unmap (a, &ma);
  return equal;
}

/* circle=auto finds the circle in the first frame, corrects that frame with
 * it, keeps it in center-x, center-y and radius (whole pixels for a fixed
 * mode) and says so on the bus. */
GST_START_TEST (test_circle_auto_finds_and_keeps_the_circle)
{
  /* A centre and radius between whole pixels, so the search has to come within a pixel without
     landing on a round number. */
  const gdouble cx = 163.4, cy = 88.7, radius = 104.6;
  static const char *const elements[] = {
    "circle=auto view=flat fov=120 threads=2",
    "circle=auto mode=radial threads=2",
  };
  for (guint e = 0; e < G_N_ELEMENTS (elements); e++) {
    GstHarness *h = circle_harness (elements[e]);
    GstBus *bus = gst_bus_new ();
    gst_element_set_bus (h->element, bus);
    GstBuffer *first = push_pull_buffer (h, fisheye_buffer (cx, cy, radius));
    gdouble x, y, r;
    /* The element writes what it has found back into its own properties, where an application
       reads it like a value it has set itself. */
    g_object_get (h->element, "center-x", &x, "center-y", &y, "radius", &r, NULL);
    fail_unless (hypot (x - cx, y - cy) <= 1.0 && fabs (r - radius) <= 1.0,
        "%s: circle %g, %g, %g", elements[e], x, y, r);
    /* The second element runs a fixed mode; the cast cuts off any fraction, so equality means a
       whole number. */
    if (e == 1)
      fail_unless (x == (gint) x && y == (gint) y && r == (gint) r, "modes take whole pixels");
    /* Does not wait: the message must be on the bus by the time the first frame has come out. */
    GstMessage *message = gst_bus_pop_filtered (bus, GST_MESSAGE_ELEMENT);
    fail_unless (message != NULL, "no wrp-circle message");
    const GstStructure *s = gst_message_get_structure (message);
    gdouble confidence = 0, said_x = 0;
    fail_unless (gst_structure_has_name (s, "wrp-circle"));
    fail_unless (gst_structure_get_double (s, "confidence", &confidence) && confidence > 0.9);
    /* Compared for exact equality: the message must carry the very number the property holds, not
       a rounded one. */
    fail_unless (gst_structure_get_double (s, "center-x", &said_x) && said_x == x);
    gst_message_unref (message);

    /* The same frames as an element given that circle, from the first on;
     * a frame without the circle later changes nothing. */
    gchar *given = g_strdup_printf ("%s circle=given center-x=%.17g center-y=%.17g radius=%.17g",
        elements[e], x, y, r);
    /* The 17 digits printed above bring back exactly the same doubles, without which the two
       pictures might differ. circle=given comes after the circle=auto of the same string, and the
       later assignment wins. */
    GstHarness *g = circle_harness (given);
    GstBuffer *expected = push_pull_buffer (g, fisheye_buffer (cx, cy, radius));
    fail_unless (buffers_equal (first, expected), "%s: the first frame", elements[e]);
    /* The circle stands 20 pixels further right here. Its output is not compared; what counts is
       that the next frame is still corrected with the first circle. */
    gst_buffer_unref (push_pull_buffer (h, fisheye_buffer (cx + 20, cy, radius)));
    GstBuffer *later = push_pull_buffer (h, fisheye_buffer (cx, cy, radius));
    fail_unless (buffers_equal (later, expected), "%s: the circle was not kept", elements[e]);
    for (GstBuffer ** b = (GstBuffer *[]) { first, expected, later, NULL }; *b; b++)
      gst_buffer_unref (*b);
    g_free (given);
    gst_element_set_bus (h->element, NULL);
    gst_object_unref (bus);
    gst_harness_teardown (g);
    gst_harness_teardown (h);
  }
}

GST_END_TEST;

/* Every property the element documents, with a range, controllable. */
GST_START_TEST (test_properties_are_controllable)
{
  /* The text properties are missing on purpose of the check below: they are installed without the
     controllable flag. */
  static const char *const names[] = { "mode", "zoom", "rotation",
    "radial-scale", "view-point-x", "view-point-y", "view-x", "view-y", "tilt",
    "pan", "lens", "lens-fov", "circle",
    "center-x", "center-y", "radius", "focal-x",
    "focal-y", "principal-x", "principal-y", "skew", "kb-skew",
    "kb-k1", "kb-k2", "kb-k3", "kb-k4", "view", "mount", "yaw", "pitch",
    "roll", "elevation", "fov", "vfov", "interp", "antialias", "fill-y", "fill-u", "fill-v", "threads",
    "layout", "view0-yaw", "view1-pitch", "view3-fov"
  };
  GstElement *element = gst_element_factory_make ("wrpcorrect", NULL);
  fail_unless (element != NULL);
  for (guint i = 0; i < G_N_ELEMENTS (names); i++) {
    GParamSpec *param = g_object_class_find_property (G_OBJECT_GET_CLASS
        (element), names[i]);
    fail_unless (param != NULL, "no property %s", names[i]);
    fail_unless (param->flags & GST_PARAM_CONTROLLABLE, "%s", names[i]);
    fail_unless (g_param_spec_get_blurb (param)[0] != '\0', "%s", names[i]);
  }
  gint threads;
  g_object_get (element, "threads", &threads, NULL);
  /* The default comes from wrp_settings_defaults, which takes the processor count within 1 to 256. */
  fail_unless_equals_int (threads, (gint) g_get_num_processors ());
  /* Out of range is refused by the property's own range and leaves the value. */
  ASSERT_WARNING (g_object_set (element, "lens-fov", 400.0, NULL));
  gdouble fov;
  g_object_get (element, "lens-fov", &fov, NULL);
  /* 180 is the default, so the 400 was dropped whole and not brought to the nearest end of the
     range. */
  fail_unless_equals_float (fov, 180.0);
  gst_object_unref (element);
}

GST_END_TEST;

/* Every value of every row of the parameter table is a property with the
 * row's range and default (-1 standing for a default that depends on the
 * source or the mode) and, for names, an enum of the row's name table with
 * its older spellings; each older property name reads and writes the same
 * value. */
GST_START_TEST (test_properties_follow_the_table)
{
  /* The expectations are read from the same table the element reads, so a new row is covered
     without a change here. */
  GstElement *element = gst_element_factory_make ("wrpcorrect", NULL);
  fail_unless (element != NULL);
  GObjectClass *klass = G_OBJECT_GET_CLASS (element);
  gint count = 0;
  const WRPFParameter *rows = WRPF_Parameters (&count);
  for (gint i = 0; i < count; i++) {
    const WRPFParameter *row = &rows[i];
    gchar **names = g_strsplit (row->properties, ",", -1);
    gchar **aliases = row->aliases ? g_strsplit (row->aliases, ",", -1) : NULL;
    /* One name for each value: a row with too few or too many names would shift or lose a
       property. */
    fail_unless_equals_int (g_strv_length (names), row->count);
    for (gint j = 0; j < row->count; j++) {
      GParamSpec *param = g_object_class_find_property (klass, names[j]);
      fail_unless (param != NULL, "no property %s", names[j]);
      const gboolean varies = (row->flags & WRPF_VARIES) != 0;
      /* The same rule as in wrp_settings_install_properties: a varying row starts at -1 whatever
         its own minimum. The two places must change together. */
      const gdouble min = varies ? -1 : row->min;
      const gdouble def = varies ? -1 : row->defaults[j];
      if (row->type == WRPF_CHOICE) {
        fail_unless (G_IS_PARAM_SPEC_ENUM (param), "%s", names[j]);
        GEnumClass *choices = G_PARAM_SPEC_ENUM (param)->enum_class;
        gint n = 0, old = 0;
        const WRPFName *table = WRPF_Names (row->names, &n);
        const WRPFName *older = WRPF_Aliases (row->names, &old);
        /* Names and aliases in one loop: with 3 names and 2 aliases, k = 3 is the first alias,
           older[0]. */
        for (gint k = 0; k < n + old; k++) {
          const WRPFName *name = k < n ? &table[k] : &older[k - n];
          GEnumValue *v = g_enum_get_value_by_nick (choices, name->name);
          fail_unless (v != NULL && v->value == name->value, "%s: %s",
              names[j], name->name);
        }
        /* The name printed for a value is the table's, not an older one. */
        for (gint k = 0; k < n; k++)
          fail_unless_equals_string (g_enum_get_value (choices,
                  table[k].value)->value_nick, table[k].name);
        /* Leaves out only a WRPF_TARGET row whose default is NaN, which has no integer value to
           compare with. */
        if (!(row->flags & WRPF_TARGET) || !isnan (row->defaults[0]))
          fail_unless_equals_int (G_PARAM_SPEC_ENUM (param)->default_value,
              (gint) def);
      } else if (row->type == WRPF_INTEGER) {
        fail_unless (G_IS_PARAM_SPEC_INT (param), "%s", names[j]);
        fail_unless_equals_int (G_PARAM_SPEC_INT (param)->minimum, (gint) min);
        fail_unless_equals_int (G_PARAM_SPEC_INT (param)->maximum,
            (gint) row->max);
        fail_unless_equals_int (G_PARAM_SPEC_INT (param)->default_value,
            (gint) def);
      } else {
        fail_unless (G_IS_PARAM_SPEC_DOUBLE (param), "%s", names[j]);
        fail_unless_equals_float (G_PARAM_SPEC_DOUBLE (param)->minimum, min);
        fail_unless_equals_float (G_PARAM_SPEC_DOUBLE (param)->maximum,
            row->max);
        fail_unless_equals_float (G_PARAM_SPEC_DOUBLE (param)->default_value,
            def);
      }
      if (aliases && row->type == WRPF_REAL) {
        /* The middle of the range is a value every real row accepts: for 0 to 360 it is 180. It is
           written by the older name and read by the current one, which works only if both lead to
           the same slot. A row with aliases must have one for each value. */
        const gdouble value = (row->min + row->max) / 2;
        g_object_set (element, aliases[j], value, NULL);
        gdouble seen = 0;
        g_object_get (element, names[j], &seen, NULL);
        fail_unless_equals_float (seen, value);
      }
    }
    g_strfreev (names);
    g_strfreev (aliases);
  }
  /* The mode enum ends with the camera model, the element's default. */
  GParamSpec *mode = g_object_class_find_property (klass, "mode");
  /* The value of WRP_GEOMETRY_CAMERA, written out because settings.h is not included here. */
  fail_unless_equals_int (G_PARAM_SPEC_ENUM (mode)->default_value, 18);
  gst_object_unref (element);
}

GST_END_TEST;

/* ---- Layouts ------------------------------------------------------------------ */

/* Of the single view a rectangle must show: its yaw, and the lens's field
 * of view when not 0. */
static gdouble layout_yaw, layout_lens_fov;

static void
layout_view (WRPCLens * lens, WRPCView * view,
    G_GNUC_UNUSED WRPCSampling * sampling)
{
  view->yawDegrees = layout_yaw;
  if (layout_lens_fov > 0)
    lens->fovDegrees = layout_lens_fov;
}

/* Whether the 64 x 48 rectangle at (x, y) of `a` (NV12, a_width x a_height)
 * holds the bytes of the one at (bx, by) of `b` (b_width x b_height). */
static gboolean
rectangles_equal (GstBuffer * a, gint a_width, gint a_height, gint x, gint y,
    GstBuffer * b, gint b_width, gint b_height, gint bx, gint by)
{
  GstVideoInfo a_info, b_info;
  gst_video_info_set_format (&a_info, GST_VIDEO_FORMAT_NV12, a_width, a_height);
  gst_video_info_set_format (&b_info, GST_VIDEO_FORMAT_NV12, b_width, b_height);
  GstVideoFrame fa, fb;
  fail_unless (gst_video_frame_map (&fa, &a_info, a, GST_MAP_READ));
  fail_unless (gst_video_frame_map (&fb, &b_info, b, GST_MAP_READ));
  gboolean equal = TRUE;
  for (guint c = 0; c < 3 && equal; c++) {
    /* NV12 chroma is halved both ways, so position and size are shifted alike: the rectangle at
       (64, 48) becomes 32 x 24 samples from (32, 24). The positions must therefore be even. */
    const gint shift = c == 0 ? 0 : 1;
    for (gint j = 0; j < 48 >> shift && equal; j++)
      for (gint i = 0; i < 64 >> shift && equal; i++)
        equal = *sample_at (&fa, c, (x >> shift) + i, (y >> shift) + j)
            == *sample_at (&fb, c, (bx >> shift) + i, (by >> shift) + j);
  }
  gst_video_frame_unmap (&fb);
  gst_video_frame_unmap (&fa);
  return equal;
}

/* Whether rectangle (x, y) of `actual` (NV12, 128 x 96) shows the single
 * view of yaw `yaw` at 64 x 48. */
static gboolean
shows_view_at (GstBuffer * actual, gint x, gint y, gdouble yaw)
{
  /* Has to be set before the direct call, which reads it through layout_view. */
  layout_yaw = yaw;
  GstBuffer *expected = direct_correction (GST_VIDEO_FORMAT_NV12, 64, 48,
      layout_view, -1);
  /* A cell of the layout must hold the same bytes as a whole output of the cell's size, which is
     why a single 64 x 48 frame can serve as the reference. */
  const gboolean equal = rectangles_equal (actual, 128, 96, x, y, expected,
      64, 48, 0, 0);
  gst_buffer_unref (expected);
  return equal;
}

static GstBuffer *
push_pull_at (GstHarness * h, GstClockTime pts)
{
  GstBuffer *in = pattern_buffer (GST_VIDEO_FORMAT_NV12, SRC_WIDTH,
      SRC_HEIGHT);
  /* Controlled properties and tours go by this time, so it is set before the push. */
  GST_BUFFER_PTS (in) = pts;
  fail_unless_equals_int (gst_harness_push (h, in), GST_FLOW_OK);
  GstBuffer *out = gst_harness_pull (h);
  fail_unless (out != NULL);
  return out;
}

/* A 2x2 layout shows its four views; a controlled view1-yaw re-aims view 1
 * alone at its buffer time; a tour moves view 2 by the stream time. */
GST_START_TEST (test_layout_views_controlled_and_toured)
{
  GstHarness *h = harness_new ("layout=2x2 yaw=20", "NV12", 128, 96);
  const GstClockTime frame = GST_SECOND / 30;
  GstControlSource *steps = gst_interpolation_control_source_new ();
  g_object_set (steps, "mode", GST_INTERPOLATION_MODE_NONE, NULL);
  /* At time 0 the control gives view 1 the 20 + 90 = 110 degrees that the layout would give it
     anyway, so the first frame shows the plain layout. */
  gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (steps),
      0, 110.0);
  gst_timed_value_control_source_set (GST_TIMED_VALUE_CONTROL_SOURCE (steps),
      frame, -100.0);
  gst_object_add_control_binding (GST_OBJECT (h->element),
      gst_direct_control_binding_new_absolute (GST_OBJECT (h->element),
          "view1-yaw", steps));
  gst_object_unref (steps);

  GstBuffer *first = push_pull_at (h, 0);
  /* 20 + 90 k, brought into -180 to 180: 200 becomes -160 and 290 becomes -70. */
  const gdouble yaws[] = { 20, 110, -160, -70 };
  /* k % 2 is the column and k / 2 the row, so view 3 stands at (64, 48). */
  for (gint k = 0; k < 4; k++)
    fail_unless (shows_view_at (first, k % 2 * 64, k / 2 * 48, yaws[k]),
        "view %d", k);
  /* The controlled yaw changes at this buffer; the result has to show by the next one. */
  gst_buffer_unref (push_pull_at (h, frame));
  GstBuffer *third = push_pull_at (h, 2 * frame);
  fail_unless (shows_view_at (third, 64, 0, -100), "the controlled view 1");
  /* The other views must not move with view 1, although all four are made from one set of
     properties. */
  fail_unless (shows_view_at (third, 0, 0, 20), "view 0 kept");
  fail_unless (shows_view_at (third, 64, 48, -70), "view 3 kept");
  gst_buffer_unref (first);
  gst_buffer_unref (third);

  /* Dwell 1 s, move 1 s: half-way through the move at 1.5 s, yaw 30. */
  g_object_set (h->element, "tour",
      "view=2 dwell=1 move=1 preset=0,0,90 preset=60,0,90", NULL);
  gst_buffer_unref (push_pull_at (h, 3 * GST_SECOND / 2));
  /* The second buffer shows the view begun at the one before. It comes 1/3000 s later, which at an
     even 60 degrees a second is 0.02 degrees, well inside the 0.1 allowed below. */
  GstBuffer *toured = push_pull_at (h, 3 * GST_SECOND / 2 + frame / 100);
  fail_unless (shows_view_at (toured, 0, 48, 30), "the toured view 2");
  fail_unless (shows_view_at (toured, 64, 0, -100), "view 1 kept");
  gst_buffer_unref (toured);
  gdouble yaw = 0;
  /* The tour writes its angle into the settings, so the property reads back the toured yaw and not
     a value set by hand. */
  g_object_get (h->element, "view2-yaw", &yaw, NULL);
  /* The property already holds the last buffer's time, a hundredth of a
   * frame on (the frame shows the re-aim begun at the buffer before). */
  fail_unless (fabs (yaw - 30) < 0.1, "view2-yaw %g", yaw);
  gst_harness_teardown (h);
}

GST_END_TEST;

/* A tour names presets of the presets property, beside numbers: at 1.5 s
 * (dwell 1 s, move 1 s) view 2 is half-way from "wide" to 60, 0, 90. A name
 * the presets lack, or a preset that is not NAME=YAW,PITCH,FOV, is an
 * element warning that says which. */
GST_START_TEST (test_tour_names_presets)
{
  static const struct {
    const char *presets;
    const char *tour;
    const char *warning;        /* NULL: followed, view2-yaw 30 at 1.5 s */
  } cases[] = {
    {"wide=0,0,90;door=60,0,90", "view=2 dwell=1 move=1 preset=wide "
          "preset=door", NULL},
    {"door=60,0,90 wide=0,0,90", "view=2 dwell=1 move=1 preset=wide "
          "preset=60,0,90", NULL},
    {"wide=0,0,90", "view=2 preset=wide preset=door",
        "no preset named \"door\""},
    {"", "view=2 preset=wide", "no preset named \"wide\""},
    {"door=60,0 wide=0,0,90", "view=2 preset=wide",
        "\"door=60,0\" is not NAME=YAW,PITCH,FOV"},
    {"wide=0,0,90", "view=2 preset=10,0", "\"preset=10,0\" is not"},
  };
  for (guint c = 0; c < G_N_ELEMENTS (cases); c++) {
    GstHarness *h = harness_new ("layout=2x2", "NV12", 128, 96);
    GstBus *bus = gst_bus_new ();
    gst_element_set_bus (h->element, bus);
    /* Set here and not through harness_new, which would split the tour's text at its spaces. */
    g_object_set (h->element, "presets", cases[c].presets, "tour",
        cases[c].tour, NULL);
    /* A refused tour does not stop the stream: push_pull_at still asks for GST_FLOW_OK and a
       frame. */
    gst_buffer_unref (push_pull_at (h, 3 * GST_SECOND / 2));
    GstMessage *message = gst_bus_pop_filtered (bus, GST_MESSAGE_WARNING);
    /* In the fifth case the tour names a good preset, yet the broken "door=60,0" is what the
       warning must name, because every preset is read whichever is asked for. */
    if (cases[c].warning) {
      fail_unless (message != NULL, "case %u: no warning", c);
      GError *error = NULL;
      gst_message_parse_warning (message, &error, NULL);
      fail_unless (strstr (error->message, cases[c].warning) != NULL,
          "case %u: %s", c, error->message);
      g_error_free (error);
    } else {
      fail_unless (message == NULL, "case %u: a warning", c);
      gdouble yaw = 0;
      g_object_get (h->element, "view2-yaw", &yaw, NULL);
      /* Tighter than in the test before, since the only buffer here stands at exactly 1.5 s. */
      fail_unless (fabs (yaw - 30) < 1e-9, "case %u: view2-yaw %g", c, yaw);
    }
    if (message)
      gst_message_unref (message);
    gst_element_set_bus (h->element, NULL);
    gst_object_unref (bus);
    gst_harness_teardown (h);
  }
}

GST_END_TEST;

/* Re-aiming one view at a time on three threads: the re-aimed rectangle
 * shows its single view, the others keep their bytes. The second change
 * goes to the handle built before the first (the element keeps two), which
 * must take both views' new aims; a lens change then rebuilds them all. */
GST_START_TEST (test_layout_reaims_one_view_alone)
{
  GstHarness *h = harness_new ("layout=2x2 yaw=20 threads=3", "NV12", 128,
      96);
  /* The corners of the four views by number: 0 and 1 in the upper row, 2 and 3 in the lower. */
  const gint x[] = { 0, 64, 0, 64 }, y[] = { 0, 0, 48, 48 };
  GstBuffer *before = push_pull_at (h, 0);
  const struct {
    const char *property;
    gint view;
    gdouble yaw;
  } steps[] = { {"view1-yaw", 1, -100}, {"view2-yaw", 2, 45}, {"view1-yaw", 1,
          170}, {"view3-yaw", 3, -5} };
  /* The aims expected at present. Each step changes one entry, and the earlier changes must still
     show at the end. */
  gdouble yaws[] = { 20, 110, -160, -70 };
  for (guint s = 0; s < G_N_ELEMENTS (steps); s++) {
    g_object_set (h->element, steps[s].property, steps[s].yaw, NULL);
    yaws[steps[s].view] = steps[s].yaw;
    /* This frame may still show the aims of the step before; the next one is checked. */
    gst_buffer_unref (push_pull_at (h, 0));
    GstBuffer *after = push_pull_at (h, 0);
    /* The re-aimed view is compared with a direct single view, the other three with their own
       bytes in the frame of the step before. */
    for (gint k = 0; k < 4; k++) {
      if (k == steps[s].view)
        fail_unless (shows_view_at (after, x[k], y[k], yaws[k]),
            "step %u: view %d re-aimed", s, k);
      else
        fail_unless (rectangles_equal (after, 128, 96, x[k], y[k], before, 128,
                96, x[k], y[k]), "step %u: view %d kept", s, k);
    }
    /* The next step compares with this frame, which holds every re-aim so far. */
    gst_buffer_unref (before);
    before = after;
  }
  /* A lens change reaches every view, also on the handle a step behind. */
  g_object_set (h->element, "lens-fov", 200.0, NULL);
  gst_buffer_unref (push_pull_at (h, 0));
  GstBuffer *wider = push_pull_at (h, 0);
  /* Makes layout_view give the single views the wider lens too. All four are checked against the
     yaws collected over the steps. */
  layout_lens_fov = 200;
  for (gint k = 0; k < 4; k++)
    fail_unless (shows_view_at (wider, x[k], y[k], yaws[k]),
        "view %d after the lens change", k);
  /* Back to 0, or shows_view_at would use the wider lens in later tests when they run in the same
     process. */
  layout_lens_fov = 0;
  gst_buffer_unref (wider);
  gst_buffer_unref (before);
  gst_harness_teardown (h);
}

GST_END_TEST;

/* ---- Pipelines -------------------------------------------------------------- */

static void
count_buffer (G_GNUC_UNUSED GstElement * sink, G_GNUC_UNUSED GstBuffer * buffer,
    G_GNUC_UNUSED GstPad * pad, gpointer count)
{
  /* The handoff comes on the streaming thread while a test may be reading the count, hence the
     atomic step. */
  g_atomic_int_inc ((gint *) count);
}

static GstElement *
pipeline_new (const char *format, const char *properties, gint buffers,
    gint * count)
{
  /* The sink reports each buffer only with signal-handoffs=true. A count of -1 makes videotestsrc
     run without end. `count` must outlive the pipeline's streaming. */
  gchar *description = g_strdup_printf ("videotestsrc num-buffers=%d "
      "pattern=ball ! video/x-raw,format=%s,width=96,height=72 ! "
      "wrpcorrect name=dewarp %s ! fakesink name=sink signal-handoffs=true", buffers,
      format, properties);
  GstElement *pipeline = gst_parse_launch (description, NULL);
  g_free (description);
  fail_unless (pipeline != NULL);
  /* The lookup returns a new reference, which is dropped after connecting; the pipeline keeps the
     sink alive. */
  GstElement *sink = gst_bin_get_by_name (GST_BIN (pipeline), "sink");
  g_signal_connect (sink, "handoff", G_CALLBACK (count_buffer), count);
  gst_object_unref (sink);
  return pipeline;
}

static GstMessageType
run_to_end (GstElement * pipeline)
{
  fail_if (gst_element_set_state (pipeline, GST_STATE_PLAYING) ==
      GST_STATE_CHANGE_FAILURE);
  GstBus *bus = gst_element_get_bus (pipeline);
  /* Returns at the end of the stream or at the first error, whichever comes first, and the type
     returned tells the caller which. */
  GstMessage *message = gst_bus_timed_pop_filtered (bus, 60 * GST_SECOND,
      GST_MESSAGE_EOS | GST_MESSAGE_ERROR);
  fail_unless (message != NULL, "no end of stream within a minute");
  const GstMessageType type = GST_MESSAGE_TYPE (message);
  gst_message_unref (message);
  gst_object_unref (bus);
  /* Going to NULL stops the streaming thread, so the caller can read its count without further
     care. */
  gst_element_set_state (pipeline, GST_STATE_NULL);
  return type;
}

GST_START_TEST (test_300_buffers_in_each_format)
{
  /* One entry for each entry of kFormats, paired by index, so the two lists must have the same
     length. */
  static const char *const views[] = {
    "",
    "view=equirect fov=180 interp=bilinear",
    "mode=panorama",
    "view=cylindrical yaw=45 threads=3",
  };
  for (guint f = 0; f < G_N_ELEMENTS (kFormats); f++) {
    gint count = 0;
    GstElement *pipeline = pipeline_new (kFormats[f], views[f], 300, &count);
    fail_unless_equals_int (run_to_end (pipeline), GST_MESSAGE_EOS);
    /* One buffer out for each buffer in: none dropped, none doubled. */
    fail_unless_equals_int (count, 300);
    gst_object_unref (pipeline);
  }
}

GST_END_TEST;

/* Another thread re-aims and resizes the pool all the while. */
typedef struct {
  GstElement *element;
  /* Set once by the test and polled by the aiming thread, both through atomic calls. */
  gint stop;
} Aimer;

static gpointer
keep_re_aiming (gpointer data)
{
  Aimer *aimer = data;
  for (gint i = 0; !g_atomic_int_get (&aimer->stop); i++) {
    /* The yaw runs from -45 to 44, the threads from 1 to 4 and the lens over the enum values 0 to
       2. The periods of 90, 4 and 3 differ, so the combinations repeat only after 180 rounds. */
    g_object_set (aimer->element, "yaw", (i % 90) - 45.0, "threads", 1 + i % 4,
        "lens", i % 3, NULL);
    /* Half a millisecond between changes, so that many of them fall within the time of a few
       frames. */
    g_usleep (500);
  }
  return NULL;
}

/* PLAYING -> READY or NULL -> PLAYING, with flushing seeks and re-aims from
 * another thread; the leak check is the leaks tracer (GST_TRACERS=leaks) and
 * valgrind running this check. */
GST_START_TEST (test_state_cycles)
{
  gint count = 0;
  /* An endless source: the cycles end by state changes and not by the end of the stream. */
  GstElement *pipeline = pipeline_new ("I420", "", -1, &count);
  /* Holds a reference to the element for the other thread, which goes on setting properties while
     the pipeline is in READY or NULL. */
  Aimer aimer = { gst_bin_get_by_name (GST_BIN (pipeline), "dewarp"), 0 };
  GThread *thread = g_thread_new ("aimer", keep_re_aiming, &aimer);
  for (gint cycle = 0; cycle < 8; cycle++) {
    /* The count goes on over all cycles, so each one waits for 20 frames more than it started
       with. */
    const gint before = g_atomic_int_get (&count);
    fail_if (gst_element_set_state (pipeline, GST_STATE_PLAYING) ==
        GST_STATE_CHANGE_FAILURE);
    /* Has no limit of its own: if no more frames came, the time limit of the test case would end
       it. */
    while (g_atomic_int_get (&count) < before + 20)
      g_usleep (1000);
    if (cycle % 2)
      fail_unless (gst_element_seek_simple (pipeline, GST_FORMAT_TIME,
              GST_SEEK_FLAG_FLUSH, 0));
    /* Even cycles go back to READY; odd ones, after a flushing seek, go all the way to NULL. Eight
       cycles give four of each. */
    gst_element_set_state (pipeline, cycle % 2 ? GST_STATE_NULL :
        GST_STATE_READY);
  }
  /* The thread is stopped and joined before the reference is dropped, because it uses the element
     until its last round. */
  g_atomic_int_set (&aimer.stop, 1);
  g_thread_join (thread);
  gst_object_unref (aimer.element);
  gst_object_unref (pipeline);
}

GST_END_TEST;

static Suite *
wrpcorrect_suite (void)
{
  Suite *s = suite_create ("wrpcorrect");
  TCase *tc = tcase_create ("general");
  /* Seconds for each test, in place of the few that check allows by default; run_to_end alone may
     wait a minute for each pipeline. */
  tcase_set_timeout (tc, 300);
  suite_add_tcase (s, tc);
  /* A test runs only if it is added here; defining it above is not enough. */
  tcase_add_test (tc, test_frames_equal_direct_library_calls);
  tcase_add_test (tc, test_circle_auto_finds_and_keeps_the_circle);
  tcase_add_test (tc, test_four_threads_equal_one);
  tcase_add_test (tc, test_property_change_shows_within_two_buffers);
  tcase_add_test (tc, test_fixed_mode_re_aim);
  tcase_add_test (tc, test_controlled_property_follows_buffer_time);
  tcase_add_test (tc, test_refused_view_names_the_status);
#ifdef WRP_CALIBRATION_FILES
  /* Under the same condition as the test itself, which does not exist in a build without
     WRP_CALIBRATION_FILES. */
  tcase_add_test (tc, test_calibration_file_gives_the_lens);
#endif
  tcase_add_test (tc, test_capacity_refusal_names_the_size_and_the_limit);
  tcase_add_test (tc, test_unsupported_caps_refused_at_negotiation);
  tcase_add_test (tc, test_every_format_equals_direct_library_calls);
  tcase_add_test (tc, test_caps_change_rebuilds);
  tcase_add_test (tc, test_mode_change_renegotiates_default_size);
  tcase_add_test (tc, test_strides_from_video_meta);
  tcase_add_test (tc, test_properties_are_controllable);
  tcase_add_test (tc, test_properties_follow_the_table);
  tcase_add_test (tc, test_300_buffers_in_each_format);
  tcase_add_test (tc, test_state_cycles);
  tcase_add_test (tc, test_layout_views_controlled_and_toured);
  tcase_add_test (tc, test_layout_reaims_one_view_alone);
  tcase_add_test (tc, test_tour_names_presets);
  return s;
}

GST_CHECK_MAIN (wrpcorrect);
