#include "settings.h"

#include "calibration.h"

#include <math.h>
#include <string.h>

#include <gst/gst.h>

/* A property: one value of a row of the parameter table (or the element's
 * own threads). Aliases are properties of the same value. */
typedef struct {
  const char *name;
  const char *blurb;
  const WRPFParameter *row;     /* NULL: the element's own (index: PROP_OWN_*) */
  gint index;                   /* of the value within the row */
} Property;

/* The element's own properties, beside the table's. */
enum { PROP_OWN_THREADS, PROP_OWN_CALIBRATION, PROP_OWN_CAMERA };

#define MAX_PROPERTIES (2 * WRPF_MAX_PARAMETERS * WRPF_MAX_VALUES + 3)

/* Filled once, at class initialisation, and read-only afterwards. */
static Property properties[MAX_PROPERTIES];
static guint property_count;

/* GEnum type names per name table, as the element has always called them. */
static const char *const enum_type_names[WRPF_NAMES_COUNT] = {
  [WRPF_NAMES_LENS] = "GstWrpCorrectLens",
  [WRPF_NAMES_VIEW] = "GstWrpCorrectView",
  [WRPF_NAMES_MOUNT] = "GstWrpCorrectMount",
  [WRPF_NAMES_INTERPOLATION] = "GstWrpCorrectInterpolation",
  [WRPF_NAMES_FORMAT] = "GstWrpCorrectFormat",
  [WRPF_NAMES_MODE] = "GstWrpCorrectGeometry",
  [WRPF_NAMES_CIRCLE] = "GstWrpCorrectCircle",
  [WRPF_NAMES_LAYOUT] = "GstWrpCorrectLayout",
};

/* The enum of a name table, its aliases after its names (the first name of
 * a value is the one the element prints); the mode enum ends with camera. */
static GType
enum_type (gint table)
{
  static gsize types[WRPF_NAMES_COUNT];
  if (g_once_init_enter (&types[table])) {
    gint count = 0, alias_count = 0;
    const WRPFName *names = WRPF_Names (table, &count);
    const WRPFName *aliases = WRPF_Aliases (table, &alias_count);
    const gboolean modes = table == WRPF_NAMES_MODE;
    GEnumValue *values = g_new0 (GEnumValue, count + alias_count + 2);
    gint n = 0;
    for (gint i = 0; i < count; i++, n++) {
      values[n].value = names[i].value;
      values[n].value_nick = names[i].name;
      /* Value names are unique: the modes' say their number. */
      values[n].value_name = modes ? g_strdup_printf ("Mode %d: %s",
          names[i].value, names[i].help) : names[i].help;
    }
    for (gint i = 0; i < alias_count; i++, n++) {
      values[n].value = aliases[i].value;
      values[n].value_nick = aliases[i].name;
      values[n].value_name = aliases[i].help;
    }
    if (modes) {
      values[n].value = WRP_GEOMETRY_CAMERA;
      values[n].value_nick = "camera";
      values[n].value_name = "Camera model: the lens and view properties";
    }
    g_once_init_leave (&types[table],
        g_enum_register_static (enum_type_names[table], values));
  }
  return types[table];
}

/* The index-th comma-separated word of `list` (or NULL), newly allocated. */
static gchar *
word (const char *list, gint index)
{
  if (!list)
    return NULL;
  gchar **words = g_strsplit (list, ",", -1);
  gchar *out = (guint) index < g_strv_length (words) ? g_strdup (words[index])
      : NULL;
  g_strfreev (words);
  return out;
}

static gchar *
blurb_of (const WRPFParameter * row)
{
  char readers[96];
  WRPF_ReadersText (row, readers, sizeof readers);
  if (row->flags & WRPF_TARGET)
    return g_strdup_printf ("%c%s", g_ascii_toupper (row->help[0]),
        row->help + 1);
  return g_strdup_printf ("%c%s (%s%s%s)", g_ascii_toupper (row->help[0]),
      row->help + 1, readers, (row->flags & WRPF_VARIES) ? "; -1: " : "",
      (row->flags & WRPF_VARIES) ? row->defaultText : "");
}

static void
add_property (const char *name, const char *blurb, const WRPFParameter * row,
    gint index)
{
  g_assert (property_count < MAX_PROPERTIES);
  properties[property_count++] = (Property) {
  name, blurb, row, index};
}

/* The property list: every value of every row, then the aliases, then threads. */
static void
list_properties (void)
{
  gint count = 0;
  const WRPFParameter *rows = WRPF_Parameters (&count);
  for (gint pass = 0; pass < 2; pass++) {
    for (gint i = 0; i < count; i++) {
      const gchar *names = pass == 0 ? rows[i].properties : rows[i].aliases;
      for (gint j = 0; j < rows[i].count; j++) {
        gchar *name = word (names, j);
        if (!name)
          continue;
        gchar *blurb;
        if (pass == 0) {
          blurb = blurb_of (&rows[i]);
        } else {
          gchar *current = word (rows[i].properties, j);
          blurb = g_strdup_printf ("Older name of %s", current);
          g_free (current);
        }
        /* Kept for the life of the process, as G_PARAM_STATIC_STRINGS asks. */
        add_property (name, blurb, &rows[i], j);
      }
    }
  }
  add_property ("threads", "Output bands per frame, one worker thread each",
      NULL, PROP_OWN_THREADS);
  add_property ("calibration", "A calibration file whose lens replaces the "
      "lens properties, fitted to the source's size: a camera chain or camera "
      "YAML, OpenCV FileStorage YAML/XML (fisheye K, D), a calibration JSON or a "
      "ROS camera_info; empty: none", NULL, PROP_OWN_CALIBRATION);
  add_property ("camera", "The camera of a calibration file with several "
      "(cam0, cam1, ...); empty: the first", NULL, PROP_OWN_CAMERA);
}

static const Property *
property_of (guint prop_id)
{
  if (prop_id < 1 || prop_id > property_count)
    return NULL;
  return &properties[prop_id - 1];
}

static gboolean
is_geometry (const Property * p)
{
  return p->row && strcmp (p->row->name, "mode") == 0;
}

void
wrp_settings_install_properties (GObjectClass * klass)
{
  if (property_count == 0)
    list_properties ();
  WrpSettings defaults;
  wrp_settings_defaults (&defaults);
  const GParamFlags flags = G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS |
      GST_PARAM_CONTROLLABLE | GST_PARAM_MUTABLE_PLAYING;
  for (guint i = 0; i < property_count; i++) {
    const Property *p = &properties[i];
    GParamSpec *param = NULL;
    if (!p->row && p->index != PROP_OWN_THREADS) {
      param = g_param_spec_string (p->name, p->name, p->blurb, "",
          G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS |
          GST_PARAM_MUTABLE_PLAYING);
    } else if (!p->row) {
      param = g_param_spec_int (p->name, p->name, p->blurb, 1, 256,
          defaults.threads, flags);
    } else if (is_geometry (p)) {
      param = g_param_spec_enum (p->name, p->name, p->blurb,
          enum_type (p->row->names), defaults.geometry, flags);
    } else {
      const WRPFParameter *row = p->row;
      const gdouble def = defaults.value[WRPF_ParameterIndex (row)][p->index];
      /* -1 stands for the default that depends on the source or the mode. */
      const gdouble min = (row->flags & WRPF_VARIES) ? -1 : row->min;
      switch (row->type) {
        case WRPF_CHOICE:
          param = g_param_spec_enum (p->name, p->name, p->blurb,
              enum_type (row->names), (gint) def, flags);
          break;
        case WRPF_INTEGER:
          param = g_param_spec_int (p->name, p->name, p->blurb, (gint) min,
              (gint) row->max, (gint) def, flags);
          break;
        default:
          param = g_param_spec_double (p->name, p->name, p->blurb, min,
              row->max, def, flags);
          break;
      }
    }
    g_object_class_install_property (klass, i + 1, param);
  }
}

static gdouble *
slot (WrpSettings * settings, const Property * p)
{
  return &settings->value[WRPF_ParameterIndex (p->row)][p->index];
}

gboolean
wrp_settings_set (WrpSettings * settings, guint prop_id, const GValue * value)
{
  const Property *p = property_of (prop_id);
  if (!p)
    return FALSE;
  if (!p->row && p->index != PROP_OWN_THREADS) {
    const gchar *text = g_value_get_string (value);
    gchar *field = p->index == PROP_OWN_CALIBRATION ? settings->calibration
        : settings->camera;
    const gsize size = p->index == PROP_OWN_CALIBRATION
        ? sizeof settings->calibration : sizeof settings->camera;
    g_strlcpy (field, text ? text : "", size);
  } else if (!p->row)
    settings->threads = g_value_get_int (value);
  else if (is_geometry (p))
    settings->geometry = g_value_get_enum (value);
  else if (G_VALUE_HOLDS_ENUM (value))
    *slot (settings, p) = g_value_get_enum (value);
  else if (G_VALUE_HOLDS_INT (value))
    *slot (settings, p) = g_value_get_int (value);
  else
    *slot (settings, p) = g_value_get_double (value);
  return TRUE;
}

gboolean
wrp_settings_shape_maps (guint prop_id)
{
  const Property *p = property_of (prop_id);
  return p && (p->row || p->index != PROP_OWN_THREADS);
}

gboolean
wrp_settings_get (const WrpSettings * settings, guint prop_id, GValue * value)
{
  const Property *p = property_of (prop_id);
  if (!p)
    return FALSE;
  WrpSettings *fields = (WrpSettings *) settings;
  if (!p->row && p->index != PROP_OWN_THREADS)
    g_value_set_string (value, p->index == PROP_OWN_CALIBRATION
        ? settings->calibration : settings->camera);
  else if (!p->row)
    g_value_set_int (value, settings->threads);
  else if (is_geometry (p))
    g_value_set_enum (value, settings->geometry);
  else if (G_VALUE_HOLDS_ENUM (value))
    g_value_set_enum (value, (gint) * slot (fields, p));
  else if (G_VALUE_HOLDS_INT (value))
    g_value_set_int (value, (gint) * slot (fields, p));
  else
    g_value_set_double (value, *slot (fields, p));
  return TRUE;
}

gdouble
wrp_settings_value (const WrpSettings * settings, const char *name, gint index)
{
  const WRPFParameter *row = WRPF_FindParameter (name);
  return settings->value[WRPF_ParameterIndex (row)][index];
}

void
wrp_settings_set_value (WrpSettings * settings, const char *name, gint index,
    gdouble value)
{
  const WRPFParameter *row = WRPF_FindParameter (name);
  settings->value[WRPF_ParameterIndex (row)][index] = value;
}

/* The table's defaults; where they depend on the source or the mode, the
 * property holds -1 and the records take the library's value. */
void
wrp_settings_defaults (WrpSettings * settings)
{
  memset (settings, 0, sizeof *settings);
  settings->geometry = WRP_GEOMETRY_CAMERA;
  gint count = 0;
  const WRPFParameter *rows = WRPF_Parameters (&count);
  for (gint i = 0; i < count; i++)
    for (gint j = 0; j < rows[i].count; j++)
      settings->value[i][j] = (rows[i].flags & WRPF_VARIES) ? -1 :
          rows[i].defaults[j];
  settings->threads = (gint) CLAMP (g_get_num_processors (), 1, 256);
}

/* The lens of the calibration file fitted to the source; FALSE (and the
 * reason in *note) if the file or the fit is refused. */
static gboolean
calibrated_lens (const WrpSettings * s, gint srcWidth, gint srcHeight,
    WRPCLens * lens, gchar ** note)
{
  WRPFCalibration calibration;
  char text[512] = "";
  gboolean ok = WRPF_ReadCalibration (s->calibration,
      s->camera[0] ? s->camera : NULL, &calibration, text,
      sizeof text) == WRPF_CALIBRATION_OK;
  if (ok) {
    const int32_t fit = WRPF_FitCalibration (&calibration, srcWidth,
        srcHeight, text, sizeof text);
    ok = fit != WRPF_CALIBRATION_REFUSED;
    if (fit == WRPF_CALIBRATION_OK)
      text[0] = '\0';
  }
  if (ok)
    *lens = calibration.lens;
  if (note && text[0])
    *note = g_strdup (text);
  return ok;
}

gboolean
wrp_settings_to_records (const WrpSettings * s, gint format, gint srcWidth,
    gint srcHeight, WRPCLens * lens, WRPCView * view, WRPCSampling * sampling,
    gchar ** note)
{
  WRPFValues values;
  WRPF_ClearValues (&values);
  gint count = 0;
  const WRPFParameter *rows = WRPF_Parameters (&count);
  for (gint i = 0; i < count; i++) {
    if (strcmp (rows[i].name, "mode") == 0)
      continue;
    for (gint j = 0; j < rows[i].count; j++)
      if (!((rows[i].flags & WRPF_VARIES) && s->value[i][j] == -1))
        values.value[i][j] = s->value[i][j];
  }
  if (s->geometry != WRP_GEOMETRY_CAMERA)
    values.value[WRPF_ParameterIndex (WRPF_FindParameter ("mode"))][0] =
        s->geometry;
  /* The library refuses what it cannot take (a status on the bus); the
   * defaults themselves cannot fail for a negotiated size. */
  if (WRPF_MakeRecords (&values, srcWidth, srcHeight, lens, view,
          sampling) != WRPC_OK) {
    WRPC_DefaultLens (lens, srcWidth, srcHeight);
    WRPC_DefaultView (view);
    WRPC_DefaultSampling (sampling);
  }
  WRPF_FormatFill (&values, format, sampling);
  if (s->calibration[0] == '\0' || s->geometry != WRP_GEOMETRY_CAMERA)
    return TRUE;
  return calibrated_lens (s, srcWidth, srcHeight, lens, note);
}
