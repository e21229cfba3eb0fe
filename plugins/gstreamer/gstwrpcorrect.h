#ifndef GST_WRP_CORRECT_H
#define GST_WRP_CORRECT_H

#include <gst/video/gstvideofilter.h>

#include "bandpool.h"
#include "settings.h"

G_BEGIN_DECLS

/* The maps one handle is being given: its geometry and records. */
typedef struct {
  WRPCHandle *handle;
  WRPCImage src;
  WRPCImage dst;
  WRPCLens lens;
  WRPCView view;
  WRPCSampling sampling;
  /* A layout's views (view_count 0: none); those of them re-aimed alone
   * (bit k: view k) and the first output row of their job. */
  WRPCLayoutView views[WRPC_MAX_VIEWS];
  gint view_count;
  guint reaimed;
  gint first_row;
} WrpAim;

#define GST_TYPE_WRP_CORRECT (gst_wrp_correct_get_type ())
G_DECLARE_FINAL_TYPE (GstWrpCorrect, gst_wrp_correct, GST, WRP_CORRECT,
    GstVideoFilter)

struct _GstWrpCorrect {
  GstVideoFilter parent;

  /* Set from any thread under the object lock; every change bumps the
   * generation. */
  WrpSettings settings;
  guint generation;

  /* Streaming thread only. Frames go through handles[shown]; a re-aim is
   * built into the other one on the pool and swapped in before the next
   * frame. */
  WrpBandPool *pool;
  WRPCHandle *handles[2];
  guint shown;
  WRPCImage src_geometry;
  WRPCImage dst_geometry;
  guint shown_generation;        /* of the settings the shown maps were built for */
  gboolean building;
  guint building_generation;
  WrpAim building_aim;
  WrpBandJob build_job;
  /* What each handle's maps were built for (handle NULL: nothing whole), so
   * that a change of views' aims alone rebuilds those views only. */
  WrpAim built[2];
  gint threads;
  gboolean first_frame;         /* no frame since the last configure */
  /* Under the object lock: frames still to search for the image circle
   * (circle=auto), 0 once it is found. */
  gint circle_frames_left;
  /* Under the object lock: the tour property was refused (said once). */
  gboolean tour_refused;
};

GST_ELEMENT_REGISTER_DECLARE (wrpcorrect);

G_END_DECLS

#endif
