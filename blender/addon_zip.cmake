# cmake -P: stage the add-on (ADDON, without caches) with PYTHON_FILES in native/python and
# LIB_FILES in native/lib under STAGE, and zip it as ZIP, the folder at the zip's top.
file(REMOVE_RECURSE ${STAGE})
file(COPY ${ADDON} DESTINATION ${STAGE} PATTERN __pycache__ EXCLUDE PATTERN native EXCLUDE)
file(COPY ${PYTHON_FILES} DESTINATION ${STAGE}/affine_controllers/native/python)
file(COPY ${LIB_FILES} DESTINATION ${STAGE}/affine_controllers/native/lib)
file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip affine_controllers
  WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not write ${ZIP}")
endif()
