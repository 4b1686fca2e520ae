# The program for the browser. The generators are host programs, so the generated tables and
# the files beside the program come from a native build of the same sources.
set(OPORPLAN_HOST_BUILD "" CACHE PATH "The native build that made the generated files")
if(NOT EXISTS "${OPORPLAN_HOST_BUILD}/generated/vgafont.cpp")
  message(FATAL_ERROR "OPORPLAN_HOST_BUILD must name a finished native build")
endif()

set(GEN ${CMAKE_BINARY_DIR}/generated)
set(VGAFONT_CPP ${GEN}/vgafont.cpp)
set(BGIFONTS_CPP ${GEN}/bgifonts.cpp)
set(USAGE_H ${GEN}/usage.h)
add_custom_command(
  OUTPUT ${VGAFONT_CPP} ${BGIFONTS_CPP} ${USAGE_H}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GEN}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OPORPLAN_HOST_BUILD}/generated/vgafont.cpp
          ${OPORPLAN_HOST_BUILD}/generated/bgifonts.cpp ${OPORPLAN_HOST_BUILD}/generated/usage.h
          ${GEN}
  DEPENDS ${OPORPLAN_HOST_BUILD}/generated/vgafont.cpp ${OPORPLAN_HOST_BUILD}/generated/bgifonts.cpp
          ${OPORPLAN_HOST_BUILD}/generated/usage.h
  VERBATIM)
add_custom_target(vgafont DEPENDS ${VGAFONT_CPP})
add_custom_target(bgifonts DEPENDS ${BGIFONTS_CPP})
add_custom_target(usage DEPENDS ${USAGE_H})

# Optimised across units at the link: the page's transfer is mostly the program, and the
# whole-program view lets the linker inline and drop far more than each unit alone.
add_compile_options(-flto)
add_link_options(-flto)

add_subdirectory(src/transport)
add_subdirectory(src/platform)
add_subdirectory(src)
add_subdirectory(src/trainer)

# The files beside the program (stroked fonts, help) are packed into P:.
set(WEB_FILES)
foreach(name SANS GOTH SCRI SIMP TSCR LCOM EURO BOLD IBM8514)
  list(APPEND WEB_FILES ${name}.VRL)
endforeach()
list(APPEND WEB_FILES OPORPLAN.HLP OPORPLAN.ENG)
set(WEB_PACK)
set(WEB_PACK_DEPENDS)
foreach(f ${WEB_FILES})
  list(APPEND WEB_PACK "SHELL:--preload-file ${OPORPLAN_HOST_BUILD}/${f}@/prog/${f}")
  list(APPEND WEB_PACK_DEPENDS ${OPORPLAN_HOST_BUILD}/${f})
endforeach()

set(WEB_DIR ${CMAKE_SOURCE_DIR}/src/platform/web)
set_target_properties(oporplan PROPERTIES SUFFIX ".js"
  LINK_DEPENDS "${WEB_DIR}/lms.js;${WEB_DIR}/page.js;${WEB_PACK_DEPENDS}")
# Asyncify lets the program's waits return to the browser; the heap grows for the XMS. The
# page runs in a browser's window only, so the loader carries no other environment's code.
target_link_options(oporplan PRIVATE
  "SHELL:-s ENVIRONMENT=web" "SHELL:-s ASYNCIFY=1" "SHELL:-s ASYNCIFY_STACK_SIZE=262144" "SHELL:-s ALLOW_MEMORY_GROWTH=1"
  "SHELL:-s INITIAL_MEMORY=67108864"
  "SHELL:-s EXPORTED_RUNTIME_METHODS=['FS','ENV']"
  "SHELL:-s FORCE_FILESYSTEM=1" -lidbfs.js
  "SHELL:--pre-js ${WEB_DIR}/lms.js" "SHELL:--pre-js ${WEB_DIR}/page.js"
  ${WEB_PACK})
configure_file(${WEB_DIR}/index.html ${CMAKE_BINARY_DIR}/index.html COPYONLY)
