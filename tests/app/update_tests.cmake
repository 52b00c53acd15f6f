rovav_add_test(tst_update SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_update.cpp ${CMAKE_CURRENT_LIST_DIR}/TinyHttpServer.h
    LIBS rovav_update Qt6::Network LABEL integration)
if(TARGET rovav_gui)
    rovav_add_test(tst_updatelink SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_updatelink.cpp ${CMAKE_CURRENT_LIST_DIR}/TinyHttpServer.h
        LIBS rovav_gui LABEL gui)
endif()
