# `cmake --workflow --preset demo`: a scan of the bundled sample netmail
# folder, copied fresh into build/demo so that the sample itself never changes.
set(KORDU_DEMO_DIR ${CMAKE_BINARY_DIR}/demo)
add_custom_target(demo
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KORDU_DEMO_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KORDU_DEMO_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/samples/netmail ${KORDU_DEMO_DIR}/netmail
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/samples/kordu.cfg ${KORDU_DEMO_DIR}/kordu.cfg
  COMMAND ${CMAKE_COMMAND} -E chdir ${KORDU_DEMO_DIR} $<TARGET_FILE:kordu>
  COMMAND ${CMAKE_COMMAND} -E echo ""
  COMMAND ${CMAKE_COMMAND} -E echo "Scanned ${KORDU_DEMO_DIR}/netmail. Run the clean-up with: cd ${KORDU_DEMO_DIR} && ../kordu KILL"
  DEPENDS kordu kordu-command
  USES_TERMINAL
  VERBATIM)
