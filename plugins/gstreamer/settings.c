/*
 * Turns the front ends' parameter table into GObject properties and keeps their values in a
 * WrpSettings. Installing the properties fills one static list in which the position plus one is
 * the property id; get and set go back from the id to a table value or to one of the element's own
 * fields. From a filled WrpSettings the lens, view and sampling records are made first, and a
 * layout's views then start from that view. A tour writes into the same per-view aims as the
 * properties, so it has to be followed before the layout is made. Nothing here locks a
 * WrpSettings: callers keep concurrent access apart.
 */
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
enum { PROP_OWN_THREADS, PROP_OWN_CALIBRATION, PROP_OWN_CAMERA,
  PROP_OWN_LAYOUT, PROP_OWN_VIEWS, PROP_OWN_TOUR, PROP_OWN_PRESETS,
  /* Must stay last: every index from here on is taken for a view's aim. */
  PROP_OWN_VIEW_AIM               /* + 3 k + field (yaw, pitch, fov) */
};

/* The indices kept as text in buffers of WrpSettings. A table row's value index starts at 0 too,
   so callers test that the row is NULL first. A new entry here also needs its case in
   string_field. */
static gboolean
is_string_property (gint index)
{
  return index == PROP_OWN_CALIBRATION || index == PROP_OWN_CAMERA
      || index == PROP_OWN_VIEWS || index == PROP_OWN_TOUR
      || index == PROP_OWN_PRESETS;
}

/* The factor 2 gives each value slot a place for its name and one for its alias. add_property
   asserts the bound as it fills the list. */
#define MAX_PROPERTIES (2 * WRPF_MAX_PARAMETERS * WRPF_MAX_VALUES + 3)

/* Filled once, at class initialisation, and read-only afterwards. */
static Property properties[MAX_PROPERTIES];
/* Also the highest property id in use; 0 means that the list is still to be made. */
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
  [WRPF_NAMES_ANTIALIAS] = "GstWrpCorrectAntialias",
};

/* The enum of a name table, its aliases after its names (the first name of
 * a value is the one the element prints); the mode enum ends with camera. */
static GType
enum_type (gint table)
{
  /* One type per name table, 0 until registered. g_once_init_enter lets one thread build it while
     others wait, since a type name can be registered only once in a process. */
  static gsize types[WRPF_NAMES_COUNT];
  if (g_once_init_enter (&types[table])) {
    gint count = 0, alias_count = 0;
    const WRPFName *names = WRPF_Names (table, &count);
    const WRPFName *aliases = WRPF_Aliases (table, &alias_count);
    const gboolean modes = table == WRPF_NAMES_MODE;
    /* Two entries more than names and aliases: one for camera, and one left all zero, which ends
       the list for GObject. With 18 names and 2 aliases that is 22 entries, camera at 20 and the
       end at 21. */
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
    /* GObject keeps the pointer to the values and does not copy them, so neither the array nor the
       formatted names may be freed. */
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
  /* The cast makes a negative index a huge one, so it gives NULL like any index past the end. Of
     "center-x,center-y", index 1 gives "center-y" and index 2 NULL. */
  gchar *out = (guint) index < g_strv_length (words) ? g_strdup (words[index])
      : NULL;
  g_strfreev (words);
  return out;
}

/* Capitalises the row's help and adds the readers in brackets, except for WRPF_TARGET rows. A
   WRPF_VARIES row also says what -1 stands for, as in "Help (readers; -1: default text)". The
   caller owns the string. */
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

/* Keeps both pointers without copying, so the strings must live as long as the process. The order
   of the calls fixes the property ids. */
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
        /* A row without aliases, or with fewer than it has values, gives NULL here and simply adds
           no entry. */
        if (!name)
          continue;
        gchar *blurb;
        if (pass == 0) {
          blurb = blurb_of (&rows[i]);
        } else {
          /* The help names the property at the same place in the row's list, so names and aliases
             must be listed in the same order. */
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
  add_property ("layout", "Several views in one output, the view properties "
      "giving the first (2x2: 90 degrees of yaw apart)", NULL, PROP_OWN_LAYOUT);
  add_property ("views", "Several views in one output: a line (or ';') each "
      "of key=value words (x, y, width, height, kind, mount, interpolation, "
      "yaw, pitch, roll, hfov, vfov, elevation), the view properties filling "
      "the rest; empty: none", NULL, PROP_OWN_VIEWS);
  add_property ("tour", "A tour of one view of a layout by the buffers' "
      "stream time: view=K dwell=SECONDS move=SECONDS preset=YAW,PITCH,FOV "
      "(or preset=NAME of presets) preset=...; empty: none", NULL,
      PROP_OWN_TOUR);
  add_property ("presets", "Named view settings a tour can name: "
      "NAME=YAW,PITCH,FOV (a name starts with a letter), separated by spaces "
      "or ';'; empty: none", NULL,
      PROP_OWN_PRESETS);
  static const char *const fields[] = { "yaw", "pitch", "fov" };
  /* Three neighbouring entries per view, which get and set take apart with / 3 and % 3:
     view1-pitch is PROP_OWN_VIEW_AIM + 4, hence k = 1 and f = 1. The formatted strings stay
     allocated because the list points to them. */
  for (gint k = 0; k < WRP_AIMED_VIEWS; k++)
    for (gint f = 0; f < 3; f++)
      add_property (g_strdup_printf ("view%d-%s", k, fields[f]),
          g_strdup_printf ("View %d of a layout: its own %s, degrees (once "
              "set; until then the layout's)", k, f == 2 ? "horizontal field "
              "of view" : fields[f]), NULL, PROP_OWN_VIEW_AIM + 3 * k + f);
}

/* Undoes the id: id 1 is properties[0], since GObject reserves 0. An id outside the list gives
   NULL, which the callers turn into FALSE. */
static const Property *
property_of (guint prop_id)
{
  if (prop_id < 1 || prop_id > property_count)
    return NULL;
  return &properties[prop_id - 1];
}

/* The mode row is set apart because its value lives in WrpSettings.geometry and not in the value
   table. */
static gboolean
is_geometry (const Property * p)
{
  return p->row && strcmp (p->row->name, "mode") == 0;
}

void
wrp_settings_install_properties (GObjectClass * klass)
{
  /* The list belongs to the process: a second call finds it filled and installs the same entries
     under the same ids. */
  if (property_count == 0)
    list_properties ();
  WrpSettings defaults;
  wrp_settings_defaults (&defaults);
  const GParamFlags flags = G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS |
      GST_PARAM_CONTROLLABLE | GST_PARAM_MUTABLE_PLAYING;
  for (guint i = 0; i < property_count; i++) {
    const Property *p = &properties[i];
    GParamSpec *param = NULL;
    /* The tests without a row go from the special to the general: what reaches the bare !p->row is
       threads. The text properties leave out GST_PARAM_CONTROLLABLE, unlike all the others. */
    if (!p->row && is_string_property (p->index)) {
      param = g_param_spec_string (p->name, p->name, p->blurb, "",
          G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS |
          GST_PARAM_MUTABLE_PLAYING);
    } else if (!p->row && p->index == PROP_OWN_LAYOUT) {
      param = g_param_spec_enum (p->name, p->name, p->blurb,
          enum_type (WRPF_NAMES_LAYOUT), WRPF_LAYOUT_NONE, flags);
    } else if (!p->row && p->index >= PROP_OWN_VIEW_AIM) {
      /* The third field of each view is its field of view, 0 to 360 with default 90; yaw and pitch
         run from -360 to 360 with default 0. */
      const gboolean fov = (p->index - PROP_OWN_VIEW_AIM) % 3 == 2;
      param = g_param_spec_double (p->name, p->name, p->blurb,
          fov ? 0 : -360, 360, fov ? 90 : 0, flags);
    } else if (!p->row) {
      param = g_param_spec_int (p->name, p->name, p->blurb, 1, 256,
          defaults.threads, flags);
    } else if (is_geometry (p)) {
      param = g_param_spec_enum (p->name, p->name, p->blurb,
          enum_type (p->row->names), defaults.geometry, flags);
    } else {
      const WRPFParameter *row = p->row;
      /* Read from wrp_settings_defaults, so the default a property states and the value in a fresh
         WrpSettings cannot drift apart. */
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

/* The buffer of a text property and its size, for g_strlcpy. The default case is the tour, so the
   index must have passed is_string_property. */
static gchar *
string_field (WrpSettings * settings, gint index, gsize * size)
{
  switch (index) {
    case PROP_OWN_CALIBRATION:
      *size = sizeof settings->calibration;
      return settings->calibration;
    case PROP_OWN_CAMERA:
      *size = sizeof settings->camera;
      return settings->camera;
    case PROP_OWN_VIEWS:
      *size = sizeof settings->views;
      return settings->views;
    case PROP_OWN_PRESETS:
      *size = sizeof settings->presets;
      return settings->presets;
    default:
      *size = sizeof settings->tour;
      return settings->tour;
  }
}

/* The address of a table value, for reading and writing. The property must have a row, and the
   mode row has to be turned aside by is_geometry before. */
static gdouble *
slot (WrpSettings * settings, const Property * p)
{
  return &settings->value[WRPF_ParameterIndex (p->row)][p->index];
}

gboolean
wrp_settings_set (WrpSettings * settings, guint prop_id, const GValue * value)
{
  /* The chain of tests below is the same as in wrp_settings_get; the two must change together. The
     value must hold the type installed for the property. */
  const Property *p = property_of (prop_id);
  if (!p)
    return FALSE;
  if (!p->row && is_string_property (p->index)) {
    const gchar *text = g_value_get_string (value);
    gsize size;
    gchar *field = string_field (settings, p->index, &size);
    /* Text that does not fit is cut but still terminated, so calibration keeps at most 1023 bytes.
       NULL is stored as the empty text, which means none. */
    g_strlcpy (field, text ? text : "", size);
    /* A new list of views: the views' own aims were the old list's. */
    if (p->index == PROP_OWN_VIEWS)
      memset (settings->view_aimed, 0, sizeof settings->view_aimed);
  } else if (!p->row && p->index == PROP_OWN_LAYOUT) {
    settings->layout = g_value_get_enum (value);
    /* Aims set for the old layout do not carry over, so a view's yaw has to be set after the
       layout to count. The numbers in view_aim stay but are not applied without their bits. */
    memset (settings->view_aimed, 0, sizeof settings->view_aimed);
  } else if (!p->row && p->index >= PROP_OWN_VIEW_AIM) {
    const gint k = (p->index - PROP_OWN_VIEW_AIM) / 3;
    const gint f = (p->index - PROP_OWN_VIEW_AIM) % 3;
    settings->view_aim[k][f] = g_value_get_double (value);
    /* Marks this one field as set by hand: bit value 1 for yaw, 2 for pitch, 4 for the field of
       view. */
    settings->view_aimed[k] |= 1u << f;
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
  /* An id outside the list gives FALSE as well. */
  const Property *p = property_of (prop_id);
  return p && (p->row || p->index != PROP_OWN_THREADS);
}

gboolean
wrp_settings_get (const WrpSettings * settings, guint prop_id, GValue * value)
{
  const Property *p = property_of (prop_id);
  if (!p)
    return FALSE;
  /* The cast is for string_field and slot, which take a writable pointer; nothing is written
     through it here. */
  WrpSettings *fields = (WrpSettings *) settings;
  gsize size;
  if (!p->row && is_string_property (p->index))
    g_value_set_string (value, string_field (fields, p->index, &size));
  else if (!p->row && p->index == PROP_OWN_LAYOUT)
    g_value_set_enum (value, settings->layout);
  else if (!p->row && p->index >= PROP_OWN_VIEW_AIM) {
    const gint k = (p->index - PROP_OWN_VIEW_AIM) / 3;
    const gint f = (p->index - PROP_OWN_VIEW_AIM) % 3;
    /* Gives the stored number whether or not its bit is set: before the first set that is 0, 0 or
       90 and not the layout's angle, after a tour the toured one. */
    g_value_set_double (value, settings->view_aim[k][f]);
  } else if (!p->row)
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
  /* The name must be a row of the table and the index below the row's count, as neither is tested.
     For mode, read settings->geometry: the property does not write its table slot. */
  const WRPFParameter *row = WRPF_FindParameter (name);
  return settings->value[WRPF_ParameterIndex (row)][index];
}

void
wrp_settings_set_value (WrpSettings * settings, const char *name, gint index,
    gdouble value)
{
  /* Writes straight into the slot, without the range check and the notify signal that g_object_set
     brings. */
  const WRPFParameter *row = WRPF_FindParameter (name);
  settings->value[WRPF_ParameterIndex (row)][index] = value;
}

/* The table's defaults; where they depend on the source or the mode, the
 * property holds -1 and the records take the library's value. */
void
wrp_settings_defaults (WrpSettings * settings)
{
  /* Empties the texts and clears the view_aimed bits, so a fresh element has no calibration,
     views, tour or presets and no view aimed by hand. */
  memset (settings, 0, sizeof *settings);
  settings->geometry = WRP_GEOMETRY_CAMERA;
  gint count = 0;
  const WRPFParameter *rows = WRPF_Parameters (&count);
  /* Rows are counted by position here and found by WRPF_ParameterIndex elsewhere; the two must
     agree. */
  for (gint i = 0; i < count; i++)
    for (gint j = 0; j < rows[i].count; j++)
      settings->value[i][j] = (rows[i].flags & WRPF_VARIES) ? -1 :
          rows[i].defaults[j];
  /* One band per processor within the property's range: 300 processors give 256. */
  settings->threads = (gint) CLAMP (g_get_num_processors (), 1, 256);
  for (gint k = 0; k < WRP_AIMED_VIEWS; k++)
    settings->view_aim[k][2] = 90;
}

/* The lens of the calibration file fitted to the source; FALSE (and the
 * reason in *note) if the file or the fit is refused. */
static gboolean
calibrated_lens (const WrpSettings * s, gint srcWidth, gint srcHeight,
    WRPCLens * lens, gchar ** note)
{
  WRPFCalibration calibration;
  char text[512] = "";
  /* An empty camera name is passed as NULL, which leaves the choice to the reader. */
  gboolean ok = WRPF_ReadCalibration (s->calibration,
      s->camera[0] ? s->camera : NULL, &calibration, text,
      sizeof text) == WRPF_CALIBRATION_OK;
  if (ok) {
    /* Three outcomes: WRPF_CALIBRATION_OK drops the text, so there is no note; a refusal fails and
       keeps its reason; anything else is accepted and its text becomes the note. */
    const int32_t fit = WRPF_FitCalibration (&calibration, srcWidth,
        srcHeight, text, sizeof text);
    ok = fit != WRPF_CALIBRATION_REFUSED;
    if (fit == WRPF_CALIBRATION_OK)
      text[0] = '\0';
  }
  /* The lens is written on success only, so a refused file leaves the one made from the properties
     in place. */
  if (ok)
    *lens = calibration.lens;
  /* With nothing to say *note is left untouched, so the caller should set it to NULL beforehand. */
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
  /* A value skipped in the loop below keeps what this puts there, which stands for not given. */
  WRPF_ClearValues (&values);
  gint count = 0;
  const WRPFParameter *rows = WRPF_Parameters (&count);
  for (gint i = 0; i < count; i++) {
    /* Mode is added after the loop, from its own field, and only when a fixed mode is chosen. */
    if (strcmp (rows[i].name, "mode") == 0)
      continue;
    /* -1 means not given in a WRPF_VARIES row only; in other rows it is a plain number, such as an
       angle, and is passed on. */
    for (gint j = 0; j < rows[i].count; j++)
      if (!((rows[i].flags & WRPF_VARIES) && s->value[i][j] == -1))
        values.value[i][j] = s->value[i][j];
  }
  /* The camera model's 18 is the element's own number and no mode of the library, so it is passed
     by leaving mode unset. */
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
  /* Comes after the records because it completes the sampling that either path above has just
     written. */
  WRPF_FormatFill (&values, format, sampling);
  /* A fixed mode does not use the calibration and returns TRUE without opening the file. */
  if (s->calibration[0] == '\0' || s->geometry != WRP_GEOMETRY_CAMERA)
    return TRUE;
  return calibrated_lens (s, srcWidth, srcHeight, lens, note);
}

gint
wrp_settings_to_layout (const WrpSettings * s, const WRPCView * first,
    gint interpolation, gint dstWidth, gint dstHeight, WRPCLayoutView * views,
    gchar ** error)
{
  int32_t count = 0;
  /* A list of views wins over a named layout when both are set. */
  if (s->views[0]) {
    char text[256] = "";
    const int32_t status = WRPF_ParseViews (s->views, first, interpolation,
        views, &count, text, sizeof text);
    if (status != WRPC_OK) {
      if (error)
        *error = g_strdup (text);
      return status;
    }
  } else if (s->layout != WRPF_LAYOUT_NONE) {
    const int32_t status = WRPF_MakeLayout (s->layout, first, interpolation,
        dstWidth, dstHeight, views, &count);
    /* There is no text on this path: *error stays as it was, so a negative status can come without
       a message. */
    if (status != WRPC_OK)
      return status;
  } else {
    return 0;
  }
  /* The views' own aims over what the layout gives them. */
  for (gint k = 0; k < WRP_AIMED_VIEWS && k < count; k++) {
    /* Each field has its own bit, so a view with only its yaw set keeps the layout's pitch and
       field of view. An aim for a view the layout does not have is stored but not applied. */
    if (s->view_aimed[k] & 1u)
      views[k].view.yawDegrees = s->view_aim[k][0];
    if (s->view_aimed[k] & 2u)
      views[k].view.pitchDegrees = s->view_aim[k][1];
    if (s->view_aimed[k] & 4u)
      views[k].view.hfovDegrees = s->view_aim[k][2];
  }
  return count;
}

/* "YAW,PITCH,FOV" into *p. */
static gboolean
parse_aim (const gchar * text, WRPFPreset * p)
{
  /* Three numbers with a comma right after the first two and nothing after the last; end == text
     means that no number was read. "170,-30,60" passes, while "10,0" fails because its second
     number ends at the end of the text. g_ascii_strtod reads a decimal point in every locale. */
  gchar *end = NULL;
  p->yawDegrees = g_ascii_strtod (text, &end);
  if (end == text || *end != ',')
    return FALSE;
  text = end + 1;
  p->pitchDegrees = g_ascii_strtod (text, &end);
  if (end == text || *end != ',')
    return FALSE;
  text = end + 1;
  p->hfovDegrees = g_ascii_strtod (text, &end);
  return end != text && *end == '\0';
}

/* The preset called `name` in `named` ("wide=0,-30,90;door=120,-20,40"):
 * TRUE and *p set, or FALSE with *error saying why. */
static gboolean
find_preset (const gchar * named, const gchar * name, WRPFPreset * p,
    gchar ** error)
{
  gchar **words = g_strsplit_set (named, " \t\n;", -1);
  gboolean found = FALSE, ok = TRUE;
  /* Every preset is read, so that a wrong one shows whichever is named. */
  for (gchar ** w = words; *w && ok; w++) {
    const gchar *equals = strchr (*w, '=');
    /* Two separators in a row leave an empty word between them, which is no error. */
    if (!**w)
      continue;
    WRPFPreset read;
    memset (&read, 0, sizeof read);
    /* A word without '=' stops at the first test, before the pointer is used. The length test
       leaves room for the ending zero in p->name. */
    ok = equals && g_ascii_isalpha (**w)
        && (gsize) (equals - *w) < sizeof p->name && parse_aim (equals + 1,
        &read);
    /* Length and bytes must both match, so "door" does not find "doors=...". Of two presets with
       one name the first is taken. */
    if (ok && !found && strlen (name) == (gsize) (equals - *w)
        && strncmp (*w, name, strlen (name)) == 0) {
      found = TRUE;
      *p = read;
    }
    if (!ok && error)
      *error = g_strdup_printf ("presets: \"%s\" is not NAME=YAW,PITCH,FOV",
          *w);
  }
  g_strfreev (words);
  /* Reached with ok only if no preset was malformed, so *error is set once at most. */
  if (ok && !found && error)
    *error = g_strdup_printf ("tour: no preset named \"%s\" in presets",
        name);
  if (found && ok)
    g_strlcpy (p->name, name, sizeof p->name);
  return found && ok;
}

/* "view=1 dwell=4 move=1.5 preset=170,-30,60 preset=door ...", names from
 * `named`. */
static gboolean
parse_tour (const gchar * text, const gchar * named, gint * view,
    gdouble * dwell, gdouble * move, WRPFPreset * presets, gint * count,
    gchar ** error)
{
  /* Words may come in any order; a key given twice takes its last value, and presets keep their
     order. Without the words it is view 0, a dwell of 5 and a move of 1. The first wrong word ends
     the reading. */
  gchar **words = g_strsplit_set (text, " \t\n", -1);
  gboolean ok = TRUE;
  *view = 0, *dwell = 5, *move = 1, *count = 0;
  for (gchar ** w = words; *w && ok; w++) {
    if (!**w)
      continue;
    gchar *end = NULL;
    if (g_str_has_prefix (*w, "view=")) {
      *view = (gint) g_ascii_strtoll (*w + 5, &end, 10);
      /* The range also keeps wrp_settings_follow_tour within the entries of view_aim. */
      ok = *end == '\0' && *view >= 0 && *view < WRP_AIMED_VIEWS;
    } else if (g_str_has_prefix (*w, "dwell=")) {
      *dwell = g_ascii_strtod (*w + 6, &end);
      ok = *end == '\0';
    } else if (g_str_has_prefix (*w, "move=")) {
      *move = g_ascii_strtod (*w + 5, &end);
      ok = *end == '\0';
    } else if (g_str_has_prefix (*w, "preset=") && *count < 64) {
      /* 64 is the size of the caller's array; a 65th preset= word falls through to the last branch
         and is refused. */
      WRPFPreset *p = &presets[(*count)++];
      memset (p, 0, sizeof *p);
      const gchar *value = *w + 7;
      /* A name starts with a letter; three numbers do not. */
      if (!g_ascii_isalpha (*value)) {
        ok = parse_aim (value, p);
      } else if (!find_preset (named, value, p, error)) {
        /* The break also skips the message below, which would replace and leak the text
           find_preset has stored. */
        ok = FALSE;
        break;                  /* said why */
      }
    } else {
      ok = FALSE;
    }
    if (!ok && error)
      *error = g_strdup_printf ("tour: \"%s\" is not view=K (0-%d), "
          "dwell=S, move=S or preset=YAW,PITCH,FOV", *w, WRP_AIMED_VIEWS - 1);
  }
  g_strfreev (words);
  if (ok && *count == 0) {
    ok = FALSE;
    if (error)
      *error = g_strdup ("tour: no preset=YAW,PITCH,FOV given");
  }
  return ok;
}

gboolean
wrp_settings_follow_tour (WrpSettings * s, gdouble seconds, gchar ** error)
{
  /* Having no tour is no failure: FALSE comes back with *error untouched, which is how a caller
     tells the two apart. */
  if (!s->tour[0])
    return FALSE;
  gint view, count;
  gdouble dwell, move;
  WRPFPreset presets[64];
  /* The text is parsed at each call, so no state is kept between buffers and a changed tour or
     presets text counts from the next call. */
  if (!parse_tour (s->tour, s->presets, &view, &dwell, &move, presets,
          &count, error))
    return FALSE;
  WRPCView aimed;
  WRPC_DefaultView (&aimed);
  if (WRPF_TourView (presets, count, dwell, move, seconds, &aimed) != WRPC_OK) {
    if (error)
      *error = g_strdup ("tour: dwell and move must be 0 or more");
    return FALSE;
  }
  s->view_aim[view][0] = aimed.yawDegrees;
  s->view_aim[view][1] = aimed.pitchDegrees;
  s->view_aim[view][2] = aimed.hfovDegrees;
  /* All three bits, as if the properties had been set. The aims therefore remain after the tour is
     emptied, until a new layout or list of views clears the bits. */
  s->view_aimed[view] = 7u;
  return TRUE;
}
