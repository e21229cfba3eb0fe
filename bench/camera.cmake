# The camera library's benchmark, beside OpenCV's remap (included where
# OpenCV imgproc was found).
add_executable(wrp_bench_camera bench_camera.cpp)
target_link_libraries(wrp_bench_camera PRIVATE wrp_camera_static benchmark::benchmark_main
                      ${OPENCV_IMGPROC_LIBRARY} ${OPENCV_CORE_LIBRARY})
target_include_directories(wrp_bench_camera PRIVATE ${OPENCV_INCLUDE_DIR})
