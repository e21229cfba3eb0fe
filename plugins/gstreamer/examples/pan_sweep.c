/*
 * Live pan sweep: a fisheye picture or video through wrpcorrect while the
 * view's yaw sweeps from -SPAN to +SPAN degrees, one value per frame, through
 * a GstController binding on the element's controllable `yaw` property.
 *
 *   wrp_pan_sweep [--frames N] [--span DEG] IN [OUT.webm] [wrpcorrect properties...]
 *
 * IN is a .jpg/.png (frozen into a stream) or any video file GStreamer
 * decodes; without OUT the sweep is shown in a window. Extra arguments are
 * properties of the element, e.g. lens=orthographic fov=80.
 * Run it from the build tree with GST_PLUGIN_PATH=build/plugins/gstreamer.
 */
#include <gst/controller/gstdirectcontrolbinding.h>
#include <gst/controller/gstinterpolationcontrolsource.h>
#include <gst/gst.h>
#include <stdlib.h>
#include <string.h>

static gboolean
is_picture (const char *path)
{
  return g_str_has_suffix (path, ".jpg") || g_str_has_suffix (path, ".jpeg")
      || g_str_has_suffix (path, ".png");
}

static gchar *
pipeline_description (const char *in, const char *out, gint frames,
    const char *properties)
{
  gchar *uri = gst_filename_to_uri (in, NULL);
  gchar *source = is_picture (in)
      ? g_strdup_printf ("uridecodebin uri=%s ! videoconvert ! imagefreeze "
      "num-buffers=%d ! video/x-raw,framerate=30/1", uri, frames)
      : g_strdup_printf ("uridecodebin uri=%s", uri);
  gchar *sink = out
      ? g_strdup_printf ("vp8enc deadline=1 ! webmmux ! filesink location=%s",
      out)
      : g_strdup ("autovideosink");
  gchar *description = g_strdup_printf ("%s ! videoconvert ! "
      "video/x-raw,format=I420 ! wrpcorrect name=dewarp %s ! videoconvert ! %s",
      source, properties, sink);
  g_free (sink);
  g_free (source);
  g_free (uri);
  return description;
}

/* yaw(t) rises linearly from -span to +span over `frames` frames at 30/s;
 * the element takes the value of each buffer's time. */
static void
bind_yaw_sweep (GstElement * dewarp, gint frames, gdouble span)
{
  GstControlSource *sweep = gst_interpolation_control_source_new ();
  g_object_set (sweep, "mode", GST_INTERPOLATION_MODE_LINEAR, NULL);
  GstTimedValueControlSource *points = GST_TIMED_VALUE_CONTROL_SOURCE (sweep);
  gst_timed_value_control_source_set (points, 0, -span);
  gst_timed_value_control_source_set (points,
      gst_util_uint64_scale_int (frames, GST_SECOND, 30), span);
  gst_object_add_control_binding (GST_OBJECT (dewarp),
      gst_direct_control_binding_new_absolute (GST_OBJECT (dewarp), "yaw",
          sweep));
  gst_object_unref (sweep);
}

int
main (int argc, char **argv)
{
  gint frames = 150;
  gdouble span = 60;
  GOptionEntry options[] = {
    {"frames", 0, 0, G_OPTION_ARG_INT, &frames, "Frames of a picture's sweep", "N"},
    {"span", 0, 0, G_OPTION_ARG_DOUBLE, &span, "Sweep from -DEG to +DEG", "DEG"},
    {NULL, 0, 0, 0, NULL, NULL, NULL}
  };
  GOptionContext *context =
      g_option_context_new ("IN [OUT.webm] [wrpcorrect properties...]");
  g_option_context_add_main_entries (context, options, NULL);
  g_option_context_add_group (context, gst_init_get_option_group ());
  GError *error = NULL;
  if (!g_option_context_parse (context, &argc, &argv, &error) || argc < 2) {
    g_printerr ("%s\n", error ? error->message : "usage: wrp_pan_sweep "
        "[--frames N] [--span DEG] IN [OUT.webm] [wrpcorrect properties...]");
    return 2;
  }
  g_option_context_free (context);

  const char *in = argv[1];
  const gboolean has_out = argc > 2 && strchr (argv[2], '=') == NULL;
  const char *out = has_out ? argv[2] : NULL;
  gchar *properties = g_strjoinv (" ", argv + (has_out ? 3 : 2));
  gchar *description = pipeline_description (in, out, frames, properties);
  GstElement *pipeline = gst_parse_launch (description, &error);
  g_free (description);
  g_free (properties);
  if (error) {                  /* e.g. no wrpcorrect: see GST_PLUGIN_PATH */
    g_printerr ("pipeline: %s\n", error->message);
    return 1;
  }
  GstElement *dewarp = gst_bin_get_by_name (GST_BIN (pipeline), "dewarp");
  bind_yaw_sweep (dewarp, frames, span);
  gst_object_unref (dewarp);

  gst_element_set_state (pipeline, GST_STATE_PLAYING);
  GstBus *bus = gst_element_get_bus (pipeline);
  GstMessage *message = gst_bus_timed_pop_filtered (bus, GST_CLOCK_TIME_NONE,
      GST_MESSAGE_EOS | GST_MESSAGE_ERROR);
  int status = 0;
  if (GST_MESSAGE_TYPE (message) == GST_MESSAGE_ERROR) {
    gst_message_parse_error (message, &error, NULL);
    g_printerr ("error: %s\n", error->message);
    g_clear_error (&error);
    status = 1;
  }
  gst_message_unref (message);
  gst_object_unref (bus);
  gst_element_set_state (pipeline, GST_STATE_NULL);
  gst_object_unref (pipeline);
  return status;
}
