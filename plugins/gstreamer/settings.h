/*
 * The element's properties: one table row per property (name, blurb, range,
 * field), the defaults taken from the camera library's own initialisers, and
 * the translation of a property set into the library's records.
 */
#ifndef WRP_GST_SETTINGS_H
#define WRP_GST_SETTINGS_H

#include <glib-object.h>

#include "wrp_camera.h"

G_BEGIN_DECLS

/* The geometry: one of the library's eighteen fixed modes, or the camera
 * model (lens + view properties). */
#define WRP_GEOMETRY_CAMERA 18

typedef struct {
  gint geometry;                /* 0..17, or WRP_GEOMETRY_CAMERA */
  /* Parameters of the eighteen modes. */
  gint zoom_percent;            /* -1: the mode's own default */
  gint rotation;
  gint radial_scale_percent;
  gdouble view_x_percent;
  gdouble view_y_percent;
  gdouble tilt_degrees;
  gdouble pan_degrees;
  /* The lens; centre and radius serve the eighteen modes too. */
  gint projection;
  gdouble lens_fov_degrees;
  gdouble center_x;             /* source pixels; -1: centre of the frame */
  gdouble center_y;
  gdouble radius;               /* source pixels; -1: half the shorter side */
  gdouble focal_x;              /* Kannala-Brandt focal lengths, pixels; -1: from radius and field of view */
  gdouble focal_y;
  gdouble skew;
  gdouble kb[4];
  /* The view of the camera model. */
  gint view;
  gint mount;
  gdouble yaw_degrees;
  gdouble pitch_degrees;
  gdouble roll_degrees;
  gdouble elevation_degrees;    /* latitude of the output's centre row */
  gdouble fov_degrees;
  gdouble vfov_degrees;         /* 0: from the output aspect */
  /* Sampling. */
  gint interpolation;
  gint fill_y;
  gint fill_u;
  gint fill_v;
  /* Output bands, and as many worker threads. */
  gint threads;
} WrpSettings;

/* Property ids start at 1 and follow the table. */
void wrp_settings_install_properties (GObjectClass * klass);
void wrp_settings_defaults (WrpSettings * settings);
/* Returns FALSE for an id that is not a settings property. */
gboolean wrp_settings_set (WrpSettings * settings, guint prop_id,
    const GValue * value);
gboolean wrp_settings_get (const WrpSettings * settings, guint prop_id,
    GValue * value);
/* Whether the property changes the maps (all but threads do). */
gboolean wrp_settings_shape_maps (guint prop_id);

/* The library's records for a source of srcWidth x srcHeight pixels. */
void wrp_settings_to_records (const WrpSettings * settings, gint srcWidth,
    gint srcHeight, WRPCLens * lens, WRPCView * view,
    WRPCSampling * sampling);

G_END_DECLS

#endif
