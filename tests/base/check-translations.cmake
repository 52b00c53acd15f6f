# The English catalogue is complete and current: lupdate over the sources
# finds no text that translations/rovav_en.ts lacks or no longer needs, and
# no entry is left unfinished. Run by CTest with -DLUPDATE=... -DSOURCE_DIR=...
# -DWORK_DIR=...
set(ts ${SOURCE_DIR}/translations/rovav_en.ts)
file(MAKE_DIRECTORY ${WORK_DIR})
configure_file(${ts} ${WORK_DIR}/rovav_en.ts COPYONLY)
execute_process(
    COMMAND ${LUPDATE} -locations none -no-obsolete -source-language cs_CZ -target-language en
            ${SOURCE_DIR}/src ${SOURCE_DIR}/tools -ts ${WORK_DIR}/rovav_en.ts
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "lupdate failed (${rc}):\n${out}\n${err}")
endif()
file(READ ${ts} committed)
file(READ ${WORK_DIR}/rovav_en.ts current)
if(NOT committed STREQUAL current)
    execute_process(COMMAND diff -u ${ts} ${WORK_DIR}/rovav_en.ts OUTPUT_VARIABLE diff)
    message(FATAL_ERROR "translations/rovav_en.ts is not current with the sources "
        "(cmake --build build --target update_translations, then translate):\n${diff}")
endif()
string(REGEX MATCHALL "<translation type=\"unfinished\"" unfinished "${current}")
list(LENGTH unfinished count)
if(count GREATER 0)
    message(FATAL_ERROR "${count} texts of translations/rovav_en.ts have no English yet")
endif()
