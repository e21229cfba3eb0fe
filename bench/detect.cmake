# The image-circle detector's benchmark, beside OpenCV's HoughCircles, on the
# test suite's rendered frames.
add_executable(wrp_bench_detect bench_detect.cpp)
target_include_directories(wrp_bench_detect PRIVATE ${PROJECT_SOURCE_DIR}/tests ${OPENCV_INCLUDE_DIR})
target_link_libraries(wrp_bench_detect PRIVATE wrp_camera_static wrp_build_flags benchmark::benchmark_main
                      ${OPENCV_IMGPROC_LIBRARY} ${OPENCV_CORE_LIBRARY})
