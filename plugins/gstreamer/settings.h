/*
 * The element's properties, made from the front ends' parameter table
 * (src/frontend/wrp_frontend.h): one property per value of each row
 * (center-x, center-y), its range, default and blurb from the row, older
 * names kept as aliases; and the translation of a property set into the
 * camera library's records.
 */
#ifndef WRP_GST_SETTINGS_H
#define WRP_GST_SETTINGS_H

#include <glib-object.h>

#include "wrp_camera.h"
#include "wrp_frontend.h"

G_BEGIN_DECLS

/* The geometry: one of the library's eighteen fixed modes, or the camera
 * model (lens + view properties). */
#define WRP_GEOMETRY_CAMERA 18

/* Views of a layout with properties of their own (view0-yaw ... view3-fov). */
#define WRP_AIMED_VIEWS 4

typedef struct {
  gint geometry;                /* 0..17, or WRP_GEOMETRY_CAMERA */
  /* The values of every other row of the parameter table, by row index; a
   * row whose default depends on the source or the mode holds -1 until set. */
  gdouble value[WRPF_MAX_PARAMETERS][WRPF_MAX_VALUES];
  /* Output bands, and as many worker threads. */
  gint threads;
  /* A calibration file whose lens replaces the lens properties (fitted to
   * the source's size), and the camera of it; empty: none. */
  gchar calibration[1024];
  gchar camera[64];
  /* Several views in one output: a named layout (WRPF_LAYOUT_*) of the view
   * the properties make, or a list of views (the tool's --views); then view
   * k's own yaw, pitch and fov where set (bit f of view_aimed[k]). */
  gint layout;
  gchar views[2048];
  gdouble view_aim[WRP_AIMED_VIEWS][3];
  guint view_aimed[WRP_AIMED_VIEWS];
  /* A tour: "view=K dwell=S move=S preset=YAW,PITCH,FOV preset=NAME ..."
   * moving view K by the buffers' stream time; empty: none. The names are
   * those of presets: "NAME=YAW,PITCH,FOV" words (or ';' between). */
  gchar tour[1024];
  gchar presets[1024];
} WrpSettings;

/* Property ids start at 1. */
void wrp_settings_install_properties (GObjectClass * klass);
void wrp_settings_defaults (WrpSettings * settings);
/* Returns FALSE for an id that is not a settings property. */
gboolean wrp_settings_set (WrpSettings * settings, guint prop_id,
    const GValue * value);
gboolean wrp_settings_get (const WrpSettings * settings, guint prop_id,
    GValue * value);
/* Whether the property changes the maps (all but threads do). */
gboolean wrp_settings_shape_maps (guint prop_id);
/* The value of a parameter ("yaw"), for messages. */
gdouble wrp_settings_value (const WrpSettings * settings, const char *name,
    gint index);
/* Sets it (a value found by the element, such as the image circle). */
void wrp_settings_set_value (WrpSettings * settings, const char *name,
    gint index, gdouble value);

/* The library's records for a source of srcWidth x srcHeight pixels of
 * `format` (WRPC_FORMAT_*; the fill not given is its black; 0: no format
 * known yet). With a calibration file, the lens is the file's fitted to the
 * source: *note (when not NULL) says what was fitted, or why the file was
 * refused (FALSE; the lens is then the properties'). The caller frees it. */
gboolean wrp_settings_to_records (const WrpSettings * settings, gint format,
    gint srcWidth, gint srcHeight, WRPCLens * lens, WRPCView * view,
    WRPCSampling * sampling, gchar ** note);

/* The views of the layout over a dstWidth x dstHeight output, `first` and
 * `interpolation` from the records: the count, 0 with no layout, or a
 * negative status (a list refused: *error says why; the caller frees it). */
gint wrp_settings_to_layout (const WrpSettings * settings,
    const WRPCView * first, gint interpolation, gint dstWidth, gint dstHeight,
    WRPCLayoutView * views, gchar ** error);

/* The tour's view at `seconds`: TRUE and view k's yaw, pitch and fov set
 * (in `settings`, aimed) when the tour property holds one; FALSE with none
 * or a refused one (*error then says why; the caller frees it). */
gboolean wrp_settings_follow_tour (WrpSettings * settings, gdouble seconds,
    gchar ** error);

G_END_DECLS

#endif
