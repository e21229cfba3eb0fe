# Installs the library into a scratch prefix, builds the C consumer against
# it with find_package(wrp) and with pkg-config, and runs both. CONSUMER_DIR
# (default tests/consumer) holds the consumer's project and consumer.c,
# PACKAGE (default wrp) names its pkg-config package.
file(REMOVE_RECURSE ${WORK_DIR})
if(NOT CONSUMER_DIR)
  set(CONSUMER_DIR ${SOURCE_DIR}/tests/consumer)
endif()
if(NOT PACKAGE)
  set(PACKAGE wrp)
endif()
set(prefix ${WORK_DIR}/prefix)
if(NOT CONFIG)
  set(CONFIG Release)
endif()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
endfunction()

foreach(component libwrp libwrp-camera dev)
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --config ${CONFIG} --component ${component})
endforeach()

# The consumer is configured with the generator of the build (GENERATOR,
# MAKE_PROGRAM), which the build's packages installed.
set(generator)
if(GENERATOR)
  set(generator -G ${GENERATOR})
  if(MAKE_PROGRAM)
    list(APPEND generator -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM})
  endif()
endif()
run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/build ${generator}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=${CONFIG}
    -DCMAKE_BUILD_RPATH=${prefix}/lib)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build --config ${CONFIG})
run(${WORK_DIR}/build/consumer)

find_program(PKG_CONFIG pkg-config)
find_program(CC NAMES cc gcc clang)
if(PKG_CONFIG AND CC)
  file(GLOB pcdirs ${prefix}/lib*/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "${pcdirs}")
  execute_process(COMMAND ${PKG_CONFIG} --cflags --libs ${PACKAGE} OUTPUT_VARIABLE flags
                  RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pkg-config does not find ${PACKAGE}")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  file(GLOB libdirs ${prefix}/lib*)
  list(GET libdirs 0 libdir)
  run(${CC} -std=c99 -Wall -Werror -pedantic ${CONSUMER_DIR}/consumer.c ${flags}
      -Wl,-rpath,${libdir} -o ${WORK_DIR}/consumer_pc)
  run(${WORK_DIR}/consumer_pc)
endif()
