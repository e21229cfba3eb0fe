/*
 * Registers the wrpcorrect element when GStreamer loads the plugin; the load fails if the
 * registration returns FALSE.
 */
#include "gstwrpcorrect.h"

#ifndef PACKAGE
#define PACKAGE "wrp"
#endif

static gboolean
plugin_init (GstPlugin * plugin)
{
  return GST_ELEMENT_REGISTER (wrpcorrect, plugin);
}

GST_PLUGIN_DEFINE (GST_VERSION_MAJOR, GST_VERSION_MINOR, wrp,
    "Fisheye camera correction through precomputed lookup maps",
    plugin_init, WRP_VERSION, WRP_GST_LICENSE, "wrp", WRP_ORIGIN)
