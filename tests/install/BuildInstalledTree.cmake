# Configures and builds the installed layout in a tree of its own, beside the tests' tree, for
# the tests that install and package it. Run with cmake -P and the variables SOURCE, TREE,
# GENERATOR, BUILD_TYPE, COMPILER and WERROR.
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${TREE} -G ${GENERATOR}
          -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DCMAKE_CXX_COMPILER=${COMPILER}
          -DDAWNBELL_WERROR=${WERROR} -DDAWNBELL_PORTABLE=OFF
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${TREE} COMMAND_ERROR_IS_FATAL ANY)
