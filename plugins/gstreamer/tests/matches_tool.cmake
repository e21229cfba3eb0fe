# The element's frame equals the wrp tool's for the same mode or view,
# parameters and frame: raw frames through `wrp correct` and through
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
  "--mode 13 --view-point 30,40|mode=view-point-outward view-point-x=30 view-point-y=40"
  "--mode 12 --view 30,40|mode=view-point-pan-tilt view-x=30 view-y=40"
  "--mode 17 --tilt 20 --pan 50|mode=view-angle-inward tilt=20 pan=50"
  "--view flat --lens equisolid --lens-fov 190 --yaw 30 --pitch -10 --fov 100 --interp bilinear --fill 30,90,200|lens=equisolid lens-fov=190 yaw=30 pitch=-10 fov=100 interp=bilinear fill-y=30 fill-u=90 fill-v=200"
  "--view equirect --mount ceiling --fov 360,180 --lens orthographic|view=equirect mount=ceiling fov=360 vfov=180 lens=orthographic"
  "--view equirect --mount ceiling --fov 360,80 --elevation -40|view=equirect mount=ceiling fov=360 vfov=80 elevation=-40"
  "--view cylindrical --lens kb --kb 0.05,-0.01,0,0 --focal 40,42 --center 60,50 --radius 45 --fov 150,80 --roll 10|lens=kb kb-k1=0.05 kb-k2=-0.01 focal-x=40 focal-y=42 center-x=60 center-y=50 radius=45 view=cylindrical fov=150 vfov=80 roll=10")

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
