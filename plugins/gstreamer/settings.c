/*
 * Drives a GObject class's properties from one static table and turns the stored values into the
 * camera library's lens, view and sampling records. A row's index plus one is its property id, and
 * its offset says where the value lives in WrpSettings, so install, set and get share the same
 * lookup and need no code per property. Defaults are read from the library and must exist before
 * the properties are installed, because GObject wants them in each param spec. The translation to
 * records needs the source size, since -1 stands for a value that depends on it or on the mode.
 * Nothing here takes a lock; callers guard the settings.
 */
#include "settings.h"

#include <gst/gst.h>

/* Defines a getter that registers an enum type on its first call and returns the same type
   afterwards. The once-guard makes a first call from two threads register it a single time. The
   values array is static because GObject keeps the pointer instead of copying, and the zero entry
   appended after the given values ends the list. */
#define WRP_DEFINE_ENUM(func, name, ...)                                    \
  static GType func (void)                                                  \
  {                                                                         \
    static gsize type = 0;                                                  \
    static const GEnumValue values[] = { __VA_ARGS__, {0, NULL, NULL} };    \
    if (g_once_init_enter (&type))                                          \
      g_once_init_leave (&type, g_enum_register_static (name, values));     \
    return type;                                                            \
  }

/* The numbers 0 to 17 are handed unchanged to WRPC_DefaultModeView as the mode, so they must stay
   equal to the library's mode numbers. The value 18 is this plugin's own and never reaches that
   call. */
WRP_DEFINE_ENUM (wrp_geometry_get_type, "GstWrpCorrectGeometry",
    {0, "Full-turn panorama, circle edge at the top row", "panorama"},
    {1, "Full-turn panorama (same maps as panorama)", "panorama-alt"},
    {2, "Full-turn panorama, circle edge at the bottom row", "panorama-reversed"},
    {3, "Two stacked half-turn strips, edge at each strip's top", "double-panorama"},
    {4, "Two stacked half-turn strips (same maps as double-panorama)", "double-panorama-alt"},
    {5, "Two stacked half-turn strips, edge at each strip's bottom", "double-panorama-reversed"},
    {6, "Each row's chord of the circle stretched to the full width", "row-chord"},
    {7, "Row chord (same maps as row-chord)", "row-chord-alt1"},
    {8, "Row chord (same maps as row-chord)", "row-chord-alt2"},
    {9, "Radial correction around the circle's centre", "radial"},
    {10, "Radial correction (same maps as radial)", "radial-alt1"},
    {11, "Radial correction (same maps as radial)", "radial-alt2"},
    {12, "Perspective view aimed at a point: tilt, then pan", "view-point-pan-tilt"},
    {13, "Perspective view aimed at a point, top away from the centre", "view-point-outward"},
    {14, "Perspective view aimed at a point, top toward the centre", "view-point-inward"},
    {15, "Perspective view by angles: tilt, then pan", "view-angle-pan-tilt"},
    {16, "Perspective view by angles, turned about the lens axis", "view-angle-outward"},
    {17, "Perspective view by angles, both angles negated", "view-angle-inward"},
    {WRP_GEOMETRY_CAMERA, "Camera model: the lens and view properties", "camera"})

WRP_DEFINE_ENUM (wrp_projection_get_type, "GstWrpCorrectLens",
    {WRPC_LENS_EQUIDISTANT, "Equidistant, r = f theta", "equidistant"},
    {WRPC_LENS_EQUISOLID, "Equisolid, r = 2f sin(theta/2)", "equisolid"},
    {WRPC_LENS_ORTHOGRAPHIC, "Orthographic, r = f sin(theta)", "orthographic"},
    {WRPC_LENS_STEREOGRAPHIC, "Stereographic, r = 2f tan(theta/2)", "stereographic"},
    {WRPC_LENS_KANNALA_BRANDT, "Kannala-Brandt (OpenCV fisheye calibration)", "kb"})

WRP_DEFINE_ENUM (wrp_view_get_type, "GstWrpCorrectView",
    {WRPC_VIEW_FLAT, "Rectilinear view", "flat"},
    {WRPC_VIEW_EQUIRECT, "Equirectangular panorama", "equirect"},
    {WRPC_VIEW_CYLINDRICAL, "Cylindrical panorama", "cylindrical"})

WRP_DEFINE_ENUM (wrp_mount_get_type, "GstWrpCorrectMount",
    {WRPC_MOUNT_FORWARD, "Lens looks forward (wall)", "forward"},
    {WRPC_MOUNT_CEILING, "Lens looks down (ceiling)", "ceiling"},
    {WRPC_MOUNT_FLOOR, "Lens looks up (floor, desk)", "floor"})

WRP_DEFINE_ENUM (wrp_interpolation_get_type, "GstWrpCorrectInterpolation",
    {WRPC_INTERP_NEAREST, "Nearest sample", "nearest"},
    {WRPC_INTERP_BILINEAR, "Bilinear", "bilinear"})

typedef enum { KIND_INT, KIND_DOUBLE, KIND_ENUM } Kind;

/* One row of the table. The kind decides which of the other members count and how the field is
   accessed, so it must agree with the field's C type: gint for KIND_INT and KIND_ENUM, gdouble for
   KIND_DOUBLE. */
typedef struct {
  const char *name;
  const char *blurb;
  Kind kind;
  /* Integer limits are stored as doubles too and cast back when the param spec is made; the limits
     in the table are small enough to survive that exactly. */
  gdouble min, max;             /* KIND_INT and KIND_DOUBLE */
  GType (*enum_type) (void);    /* KIND_ENUM */
  gsize offset;                 /* of the field in WrpSettings */
} Property;

/* Works for array elements as well, so kb[0] to kb[3] can be four separate properties. */
#define FIELD(f) G_STRUCT_OFFSET (WrpSettings, f)
/* Expands to two initialisers, filling both min and max of a row. */
#define ANGLE_RANGE -360.0, 360.0

/* Row order sets the property ids: mode is 1, zoom is 2 and threads, the last of 33 rows, is 33. A
   row may be inserted anywhere, since ids are derived from the table and not written down
   elsewhere in this code. */
static const Property properties[] = {
  {"mode", "Geometry: one of the eighteen fixed modes, or camera (lens + view)",
      KIND_ENUM, 0, 0, wrp_geometry_get_type, FIELD (geometry)},
  /* The eighteen modes. */
  {"zoom", "Zoom, percent (fixed modes; -1: 50 in the radial modes, else 95)",
      KIND_INT, -1, 10000, NULL, FIELD (zoom_percent)},
  {"rotation", "Panorama angle offset, in 1/6.28 radians (panorama modes)",
      KIND_INT, -100000, 100000, NULL, FIELD (rotation)},
  {"radial-scale", "Radial scale, percent (panorama and radial modes)",
      KIND_INT, 0, 10000, NULL, FIELD (radial_scale_percent)},
  {"view-x", "View point x, percent of the width from the left (view-point modes)",
      KIND_DOUBLE, -1000, 1000, NULL, FIELD (view_x_percent)},
  {"view-y", "View point y, percent of the height from the top (view-point modes)",
      KIND_DOUBLE, -1000, 1000, NULL, FIELD (view_y_percent)},
  {"tilt", "Tilt, degrees (view-angle modes)",
      KIND_DOUBLE, ANGLE_RANGE, NULL, FIELD (tilt_degrees)},
  {"pan", "Pan, degrees (view-angle modes)",
      KIND_DOUBLE, ANGLE_RANGE, NULL, FIELD (pan_degrees)},
  /* The lens. */
  {"lens", "Lens projection (camera mode)",
      KIND_ENUM, 0, 0, wrp_projection_get_type, FIELD (projection)},
  {"lens-fov", "Field of view the image circle covers, degrees (camera mode)",
      KIND_DOUBLE, 1, 359.9, NULL, FIELD (lens_fov_degrees)},
  {"center-x", "Image circle centre x, source pixels (-1: centre of the frame)",
      KIND_DOUBLE, -1, 65535, NULL, FIELD (center_x)},
  {"center-y", "Image circle centre y, source pixels (-1: centre of the frame)",
      KIND_DOUBLE, -1, 65535, NULL, FIELD (center_y)},
  {"radius", "Image circle radius, source pixels (-1: half the shorter side)",
      KIND_DOUBLE, -1, 65535, NULL, FIELD (radius)},
  {"focal-x", "Kannala-Brandt focal length x, pixels (-1: from radius and lens-fov)",
      KIND_DOUBLE, -1, 1e6, NULL, FIELD (focal_x)},
  {"focal-y", "Kannala-Brandt focal length y, pixels (-1: focal-x)",
      KIND_DOUBLE, -1, 1e6, NULL, FIELD (focal_y)},
  {"kb-skew", "Kannala-Brandt skew (cv::fisheye's alpha)", KIND_DOUBLE, -10, 10, NULL, FIELD (skew)},
  {"kb-k1", "Kannala-Brandt coefficient k1", KIND_DOUBLE, -100, 100, NULL, FIELD (kb[0])},
  {"kb-k2", "Kannala-Brandt coefficient k2", KIND_DOUBLE, -100, 100, NULL, FIELD (kb[1])},
  {"kb-k3", "Kannala-Brandt coefficient k3", KIND_DOUBLE, -100, 100, NULL, FIELD (kb[2])},
  {"kb-k4", "Kannala-Brandt coefficient k4", KIND_DOUBLE, -100, 100, NULL, FIELD (kb[3])},
  /* The view. */
  {"view", "View geometry (camera mode)",
      KIND_ENUM, 0, 0, wrp_view_get_type, FIELD (view)},
  {"mount", "How the camera is mounted (camera mode)",
      KIND_ENUM, 0, 0, wrp_mount_get_type, FIELD (mount)},
  {"yaw", "Yaw, degrees, positive to the right (camera mode)",
      KIND_DOUBLE, ANGLE_RANGE, NULL, FIELD (yaw_degrees)},
  {"pitch", "Pitch, degrees, positive up (camera mode)",
      KIND_DOUBLE, ANGLE_RANGE, NULL, FIELD (pitch_degrees)},
  {"roll", "Roll, degrees (camera mode)",
      KIND_DOUBLE, ANGLE_RANGE, NULL, FIELD (roll_degrees)},
  {"elevation", "Slides the output window up (negative: down) without turning "
        "the view: the latitude of its centre row, degrees (camera mode)",
      KIND_DOUBLE, -90, 90, NULL, FIELD (elevation_degrees)},
  {"fov", "Horizontal field of view of the view, degrees: flat below 180, "
        "equirect and cylindrical up to 360 (camera mode)",
      KIND_DOUBLE, 0.1, 360, NULL, FIELD (fov_degrees)},
  {"vfov", "Vertical field of view, degrees (0: square output pixels)",
      KIND_DOUBLE, 0, 180, NULL, FIELD (vfov_degrees)},
  /* Sampling. */
  {"interp", "Sampling (camera mode)",
      KIND_ENUM, 0, 0, wrp_interpolation_get_type, FIELD (interpolation)},
  {"fill-y", "Fill luma for rays that miss the image", KIND_INT, 0, 255, NULL, FIELD (fill_y)},
  {"fill-u", "Fill U for rays that miss the image", KIND_INT, 0, 255, NULL, FIELD (fill_u)},
  {"fill-v", "Fill V for rays that miss the image", KIND_INT, 0, 255, NULL, FIELD (fill_v)},
  {"threads", "Output bands per frame, one worker thread each",
      KIND_INT, 1, 256, NULL, FIELD (threads)},
};

/* Serves enum rows as well, because their fields are plain gint. The pointer goes straight into
   the settings, so a write through it changes them. */
static gint *
int_field (WrpSettings * settings, const Property * property)
{
  return G_STRUCT_MEMBER_P (settings, property->offset);
}

static gdouble *
double_field (WrpSettings * settings, const Property * property)
{
  return G_STRUCT_MEMBER_P (settings, property->offset);
}

/* Maps an id to its row, or NULL when it is outside the table. GObject reserves id 0, hence the
   shift by one: id 33 gives properties[32], while 0 and 34 give NULL. */
static const Property *
property_of (guint prop_id)
{
  if (prop_id < 1 || prop_id > G_N_ELEMENTS (properties))
    return NULL;
  return &properties[prop_id - 1];
}

void
wrp_settings_install_properties (GObjectClass * klass)
{
  WrpSettings defaults;
  /* The param specs must advertise the same defaults that a fresh settings struct holds, so both
     come from this one function. A default outside its row's range would make GObject refuse the
     spec. */
  wrp_settings_defaults (&defaults);
  /* Static strings spare GObject copying names and blurbs, which is allowed because they are
     literals. The controllable flag is what lets a control binding drive a property by buffer
     time. */
  const GParamFlags flags = G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS |
      GST_PARAM_CONTROLLABLE | GST_PARAM_MUTABLE_PLAYING;
  for (guint i = 0; i < G_N_ELEMENTS (properties); i++) {
    const Property *p = &properties[i];
    GParamSpec *param = NULL;
    switch (p->kind) {
      case KIND_INT:
        param = g_param_spec_int (p->name, p->name, p->blurb, (gint) p->min,
            (gint) p->max, *int_field (&defaults, p), flags);
        break;
      case KIND_DOUBLE:
        param = g_param_spec_double (p->name, p->name, p->blurb, p->min, p->max,
            *double_field (&defaults, p), flags);
        break;
      case KIND_ENUM:
        /* Calling enum_type here registers the enum if this is its first use, so the type exists
           before the spec refers to it. */
        param = g_param_spec_enum (p->name, p->name, p->blurb, p->enum_type (),
            *int_field (&defaults, p), flags);
        break;
    }
    g_object_class_install_property (klass, i + 1, param);
  }
}

/* Stores the value without a range check, since GObject has already validated it against the param
   spec on the usual g_object_set path. An unknown id returns FALSE and leaves the settings
   untouched. */
gboolean
wrp_settings_set (WrpSettings * settings, guint prop_id, const GValue * value)
{
  const Property *p = property_of (prop_id);
  if (!p)
    return FALSE;
  switch (p->kind) {
    case KIND_INT:
      *int_field (settings, p) = g_value_get_int (value);
      break;
    case KIND_DOUBLE:
      *double_field (settings, p) = g_value_get_double (value);
      break;
    case KIND_ENUM:
      *int_field (settings, p) = g_value_get_enum (value);
      break;
  }
  return TRUE;
}

/* Recognises threads by its field offset and not by its id, so the answer survives a reordering of
   the table. An unknown id counts as not shaping the maps. */
gboolean
wrp_settings_shape_maps (guint prop_id)
{
  const Property *p = property_of (prop_id);
  return p && p->offset != FIELD (threads);
}

gboolean
wrp_settings_get (const WrpSettings * settings, guint prop_id, GValue * value)
{
  const Property *p = property_of (prop_id);
  if (!p)
    return FALSE;
  /* The const is cast away because the field helpers return writable pointers; the code below just
     reads through them. */
  WrpSettings *fields = (WrpSettings *) settings;
  switch (p->kind) {
    case KIND_INT:
      g_value_set_int (value, *int_field (fields, p));
      break;
    case KIND_DOUBLE:
      g_value_set_double (value, *double_field (fields, p));
      break;
    case KIND_ENUM:
      g_value_set_enum (value, *int_field (fields, p));
      break;
  }
  return TRUE;
}

/* The library's own defaults; where they depend on the source size or the
 * mode, the property holds -1 and the records take the library's value. */
void
wrp_settings_defaults (WrpSettings * settings)
{
  WRPCLens lens;
  WRPCView view, mode_view;
  WRPCSampling sampling;
  /* The initialisers need a source size, but none is known yet, so a token 2 x 2 is passed. The
     values that depend on it, such as the centre and the radius, are not copied from the records
     and are stored as -1 below. Zoom is -1 as well because its default differs by mode: 50 percent
     in the radial modes, 95 in the others. */
  WRPC_DefaultLens (&lens, 2, 2);
  WRPC_DefaultView (&view);
  WRPC_DefaultModeView (&mode_view, 0, 2, 2);
  WRPC_DefaultSampling (&sampling);

  *settings = (WrpSettings) {
    .geometry = WRP_GEOMETRY_CAMERA,
    .zoom_percent = -1,
    .rotation = mode_view.rotation,
    .radial_scale_percent = mode_view.radialScalePercent,
    .view_x_percent = mode_view.viewXPercent,
    .view_y_percent = mode_view.viewYPercent,
    .tilt_degrees = mode_view.tiltDegrees,
    .pan_degrees = mode_view.panDegrees,
    .projection = lens.projection,
    .lens_fov_degrees = lens.fovDegrees,
    .center_x = -1,
    .center_y = -1,
    .radius = -1,
    .focal_x = -1,
    .focal_y = -1,
    .skew = lens.skew,
    .kb = {lens.k[0], lens.k[1], lens.k[2], lens.k[3]},
    .view = view.kind,
    .mount = view.mount,
    .yaw_degrees = view.yawDegrees,
    .pitch_degrees = view.pitchDegrees,
    .roll_degrees = view.rollDegrees,
    .elevation_degrees = view.elevationDegrees,
    .fov_degrees = view.hfovDegrees,
    .vfov_degrees = view.vfovDegrees,
    .interpolation = sampling.interpolation,
    .fill_y = sampling.fillY,
    .fill_u = sampling.fillU,
    .fill_v = sampling.fillV,
    .threads = (gint) CLAMP (g_get_num_processors (), 1, 256),
  };
}

/* Exactly -1 means not given. Any other value, zero included, is taken as it stands. */
static double
given_or (gdouble value, double fallback)
{
  return value == -1 ? fallback : value;
}

void
wrp_settings_to_records (const WrpSettings * s, gint srcWidth, gint srcHeight,
    WRPCLens * lens, WRPCView * view, WRPCSampling * sampling)
{
  /* Records start from the library's defaults so that members without a property still hold valid
     values. Sampling is filled before the branch because it applies to both kinds of geometry. */
  WRPC_DefaultSampling (sampling);
  sampling->interpolation = s->interpolation;
  sampling->fillY = s->fill_y;
  sampling->fillU = s->fill_u;
  sampling->fillV = s->fill_v;

  /* Filled in both branches. For a fixed mode the lens stays at these defaults, and the lens
     properties other than centre and radius have no effect. */
  WRPC_DefaultLens (lens, srcWidth, srcHeight);
  if (s->geometry != WRP_GEOMETRY_CAMERA) {
    WRPC_DefaultModeView (view, s->geometry, srcWidth, srcHeight);
    /* Fixed modes take whole pixels and the cast drops the fraction, so a center-x of 44.9 becomes
       44. With -1 the mode's own default for this source size stays in place. */
    view->centerX = (int32_t) given_or (s->center_x, view->centerX);
    view->centerY = (int32_t) given_or (s->center_y, view->centerY);
    view->radius = (int32_t) given_or (s->radius, view->radius);
    view->zoomPercent = (int32_t) given_or (s->zoom_percent, view->zoomPercent);
    view->rotation = s->rotation;
    view->radialScalePercent = s->radial_scale_percent;
    view->viewXPercent = (float) s->view_x_percent;
    view->viewYPercent = (float) s->view_y_percent;
    view->tiltDegrees = (float) s->tilt_degrees;
    view->panDegrees = (float) s->pan_degrees;
    return;
  }

  lens->projection = s->projection;
  lens->fovDegrees = s->lens_fov_degrees;
  /* Must come before the principal point and focal lengths below, which are derived from the
     resolved centre and radius and not from the raw properties. */
  lens->centerX = given_or (s->center_x, lens->centerX);
  lens->centerY = given_or (s->center_y, lens->centerY);
  lens->radius = given_or (s->radius, lens->radius);
  /* OpenCV puts pixel centres on integers, the library at i + 0.5. */
  lens->cx = lens->centerX - 0.5;
  lens->cy = lens->centerY - 0.5;
  /* The equidistant focal length that puts the circle's edge at lens-fov. */
  const double edge_radians = s->lens_fov_degrees / 2 * G_PI / 180;
  /* With the default radius of 30 for an 80 x 60 source and a lens-fov of 180, the edge lies at 90
     degrees or 1.5708 radians, so fx is 30 / 1.5708 = 19.1 pixels. The smallest lens-fov is 1
     degree, which keeps the divisor above zero. */
  lens->fx = given_or (s->focal_x, lens->radius / edge_radians);
  /* Falls back to the fx just resolved, so setting focal-x alone gives square pixels. */
  lens->fy = given_or (s->focal_y, lens->fx);
  lens->skew = s->skew;
  for (guint i = 0; i < G_N_ELEMENTS (lens->k); i++)
    lens->k[i] = s->kb[i];

  WRPC_DefaultView (view);
  view->kind = s->view;
  view->mount = s->mount;
  view->yawDegrees = s->yaw_degrees;
  view->pitchDegrees = s->pitch_degrees;
  view->rollDegrees = s->roll_degrees;
  view->elevationDegrees = s->elevation_degrees;
  view->hfovDegrees = s->fov_degrees;
  view->vfovDegrees = s->vfov_degrees;
}
