/*
 * Worker threads that run a job split into bands of output rows.
 *
 * Two kinds of job share the workers: the frame job the streaming thread
 * waits for (wrp_band_pool_run), and at most one background job, a map
 * build for the next view, which workers take only while no frame band is
 * waiting (wrp_band_pool_start, then wrp_band_pool_finish). Frames thus keep
 * their full speed while a re-aim is built in the gaps between them.
 */
#ifndef WRP_GST_BANDPOOL_H
#define WRP_GST_BANDPOOL_H

#include <glib.h>

G_BEGIN_DECLS

/* Works on rows [firstRow, firstRow + rowCount); returns 0 or a library status. */
typedef gint (*WrpBandFunc) (gpointer data, gint firstRow, gint rowCount);

typedef struct {
  WrpBandFunc func;
  gpointer data;
  gint rows;         /* rows of the whole job */
  gint bands;        /* bands it is split into (WRPC_BandRows) */
  /* Owned by the pool while the job runs. */
  gint claimed;
  gint finished;
  gint status;       /* the first non-zero status a band returned */
} WrpBandJob;

typedef struct _WrpBandPool WrpBandPool;

WrpBandPool *wrp_band_pool_new (guint workers);
/* Finishes a background job still running, then joins the workers. */
void wrp_band_pool_free (WrpBandPool * pool);
guint wrp_band_pool_workers (const WrpBandPool * pool);

/* Sets up a job of `rows` rows in `bands` bands. */
void wrp_band_job_init (WrpBandJob * job, WrpBandFunc func, gpointer data,
    gint rows, gint bands);

/* Runs a frame job to completion; returns its status. */
gint wrp_band_pool_run (WrpBandPool * pool, WrpBandJob * job);

/* Queues a background job; at most one at a time. */
void wrp_band_pool_start (WrpBandPool * pool, WrpBandJob * job);
/* Helps the background job to its end and returns its status. */
gint wrp_band_pool_finish (WrpBandPool * pool);

G_END_DECLS

#endif
