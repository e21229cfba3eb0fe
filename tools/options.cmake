# The tool's build options, read by tools/ and by its tests in tests/cli
# (which CMake reaches first).
include_guard(GLOBAL)

# PNG, JPEG and the gallery need libpng, libjpeg and FreeType. Without them
# (WRP_TOOL_PICTURES=OFF, the default for Windows, where Debian ships no
# mingw builds of them) the tool reads and writes YUV only.
if(WIN32)
  set(WRP_TOOL_PICTURES_DEFAULT OFF)
else()
  set(WRP_TOOL_PICTURES_DEFAULT ON)
endif()
option(WRP_TOOL_PICTURES "The tool reads and writes PNG and JPEG and has the gallery (libpng, libjpeg, FreeType)"
       ${WRP_TOOL_PICTURES_DEFAULT})
