#include "bandpool.h"

#include "wrp_camera.h"

struct _WrpBandPool {
  GMutex lock;
  GCond work;                   /* a band is waiting, or quit */
  GCond done;                   /* a job finished its last band */
  WrpBandJob *frame;
  WrpBandJob *background;
  gboolean quit;
  guint workers;
  GThread **threads;
};

void
wrp_band_job_init (WrpBandJob * job, WrpBandFunc func, gpointer data,
    gint rows, gint bands)
{
  job->func = func;
  job->data = data;
  job->rows = rows;
  job->bands = MAX (bands, 1);
  job->claimed = 0;
  job->finished = 0;
  job->status = 0;
}

/* Takes the next unclaimed band of the frame job, else of the background
 * job. Called with the lock held. */
static WrpBandJob *
claim_band (WrpBandPool * pool, gint * band)
{
  WrpBandJob *jobs[2] = { pool->frame, pool->background };
  for (guint i = 0; i < G_N_ELEMENTS (jobs); i++) {
    if (jobs[i] && jobs[i]->claimed < jobs[i]->bands) {
      *band = jobs[i]->claimed++;
      return jobs[i];
    }
  }
  return NULL;
}

/* Runs one band with the lock released; returns with it held. */
static void
run_band (WrpBandPool * pool, WrpBandJob * job, gint band)
{
  g_mutex_unlock (&pool->lock);
  /* The library's split: bands start on even rows (4:2:0 chroma rows come
   * in pairs), and may be empty when rows are few. */
  int32_t first = 0, count = 0;
  gint status = WRPC_BandRows (job->rows, job->bands, band, &first, &count);
  if (status == WRPC_OK && count > 0)
    status = job->func (job->data, first, count);
  g_mutex_lock (&pool->lock);
  if (status != 0 && job->status == 0)
    job->status = status;
  if (++job->finished == job->bands)
    g_cond_broadcast (&pool->done);
}

static gpointer
worker_main (gpointer data)
{
  WrpBandPool *pool = data;
  g_mutex_lock (&pool->lock);
  while (!pool->quit) {
    gint band;
    WrpBandJob *job = claim_band (pool, &band);
    if (job)
      run_band (pool, job, band);
    else
      g_cond_wait (&pool->work, &pool->lock);
  }
  g_mutex_unlock (&pool->lock);
  return NULL;
}

WrpBandPool *
wrp_band_pool_new (guint workers)
{
  WrpBandPool *pool = g_new0 (WrpBandPool, 1);
  g_mutex_init (&pool->lock);
  g_cond_init (&pool->work);
  g_cond_init (&pool->done);
  pool->workers = MAX (workers, 1);
  pool->threads = g_new0 (GThread *, pool->workers);
  for (guint i = 0; i < pool->workers; i++)
    pool->threads[i] = g_thread_new ("wrpcorrect", worker_main, pool);
  return pool;
}

void
wrp_band_pool_free (WrpBandPool * pool)
{
  if (!pool)
    return;
  wrp_band_pool_finish (pool);
  g_mutex_lock (&pool->lock);
  pool->quit = TRUE;
  g_cond_broadcast (&pool->work);
  g_mutex_unlock (&pool->lock);
  for (guint i = 0; i < pool->workers; i++)
    g_thread_join (pool->threads[i]);
  g_free (pool->threads);
  g_cond_clear (&pool->done);
  g_cond_clear (&pool->work);
  g_mutex_clear (&pool->lock);
  g_free (pool);
}

guint
wrp_band_pool_workers (const WrpBandPool * pool)
{
  return pool->workers;
}

gint
wrp_band_pool_run (WrpBandPool * pool, WrpBandJob * job)
{
  g_mutex_lock (&pool->lock);
  pool->frame = job;
  g_cond_broadcast (&pool->work);
  while (job->finished < job->bands)
    g_cond_wait (&pool->done, &pool->lock);
  pool->frame = NULL;
  g_mutex_unlock (&pool->lock);
  return job->status;
}

void
wrp_band_pool_start (WrpBandPool * pool, WrpBandJob * job)
{
  g_mutex_lock (&pool->lock);
  g_assert (pool->background == NULL);
  pool->background = job;
  g_cond_broadcast (&pool->work);
  g_mutex_unlock (&pool->lock);
}

gint
wrp_band_pool_finish (WrpBandPool * pool)
{
  g_mutex_lock (&pool->lock);
  WrpBandJob *job = pool->background;
  if (!job) {
    g_mutex_unlock (&pool->lock);
    return 0;
  }
  /* The caller would only wait: it takes bands too. */
  while (job->claimed < job->bands) {
    const gint band = job->claimed++;
    run_band (pool, job, band);
  }
  while (job->finished < job->bands)
    g_cond_wait (&pool->done, &pool->lock);
  pool->background = NULL;
  g_mutex_unlock (&pool->lock);
  return job->status;
}
