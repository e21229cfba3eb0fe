# The element's frame equals the wrp tool's for the same mode, parameters and
# frame: raw frames through `wrp correct` and through
# `rawvideoparse ! wrpcorrect ! filesink`, compared byte for byte, in both
# layouts, with each side choosing its default output size.
set(width 128)
set(height 96)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " line "${ARGN}")
    message(FATAL_ERROR "failed (${rc}): ${line}\n${err}")
  endif()
endfunction()

# One case per line: tool options | element properties.
set(cases
  "--mode panorama|mode=panorama"
  "--mode 5 --radial-scale 30 --rotation 5 --center 60,50 --radius 40|mode=double-panorama-reversed radial-scale=30 rotation=5 center-x=60 center-y=50 radius=40"
  "--mode row-chord --zoom 80|mode=row-chord zoom=80"
  "--mode radial --zoom 70|mode=radial zoom=70"
  "--mode 13 --view 30,40|mode=view-point-outward view-x=30 view-y=40"
  "--mode 17 --tilt 20 --pan 50|mode=view-angle-inward tilt=20 pan=50")

foreach(layout i420 nv12)
  string(TOUPPER ${layout} format)
  set(in ${WORK}/in.${layout})
  run(${LAUNCH} -q videotestsrc num-buffers=1 pattern=smpte
      ! video/x-raw,format=${format},width=${width},height=${height}
      ! filesink location=${in})
  set(index 0)
  foreach(case IN LISTS cases)
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 tool_options)
    list(GET parts 1 properties)
    separate_arguments(tool_options)
    separate_arguments(properties)
    set(by_tool ${WORK}/tool-${index}.${layout})
    set(by_element ${WORK}/element-${index}.${layout})
    run(${TOOL} correct ${in} ${by_tool} --size ${width}x${height} --format ${layout}
        --quiet ${tool_options})
    run(${LAUNCH} -q filesrc location=${in}
        ! rawvideoparse format=${layout} width=${width} height=${height}
        ! wrpcorrect ${properties} ! filesink location=${by_element})
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${by_tool} ${by_element}
                    RESULT_VARIABLE differ)
    if(differ)
      message(FATAL_ERROR "${format}, ${case}: the element's frame differs from the tool's")
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
endforeach()
