# The camera geometry and the camera library's map build beside OpenCV's
# fisheye maps (libopencv-dev: calib3d).
find_package(OpenCV QUIET COMPONENTS core calib3d)
if(OpenCV_FOUND)
  add_executable(wrp_bench_lens bench_lens.cpp bench_main.cpp)
  target_include_directories(wrp_bench_lens PRIVATE ${OpenCV_INCLUDE_DIRS})
  target_link_libraries(wrp_bench_lens PRIVATE wrp_lens wrp_camera_static benchmark::benchmark ${OpenCV_LIBS})
else()
  message(STATUS "OpenCV calib3d not found: the camera geometry benchmark is not built")
endif()
