# The camera library's benchmark, beside OpenCV's remap (included where
# OpenCV imgproc was found).
add_executable(wrp_bench_camera bench_camera.cpp)
target_link_libraries(wrp_bench_camera PRIVATE wrp_camera_static benchmark::benchmark_main
                      ${OPENCV_IMGPROC_LIBRARY} ${OPENCV_CORE_LIBRARY})
target_include_directories(wrp_bench_camera PRIVATE ${OPENCV_INCLUDE_DIR})

# Layouts beside one view of the same output size (docs/layouts.md).
add_executable(wrp_bench_layouts bench_layouts.cpp)
target_link_libraries(wrp_bench_layouts PRIVATE wrp_camera_static benchmark::benchmark_main)

# Antialiasing beside one sample per pixel, and its map builds (docs/quality.md).
add_executable(wrp_bench_antialias bench_antialias.cpp)
target_link_libraries(wrp_bench_antialias PRIVATE wrp_camera_static benchmark::benchmark_main)
