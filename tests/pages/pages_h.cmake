# Core logic of the Info, kWh, Status, Hodiny and DFT pages.
foreach(t echotest livepagelogic dftdata emfwriter)
    rovav_add_test(tst_${t} SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_${t}.cpp LIBS rovav_pages)
endforeach()

# The five pages docked in tabs, against the embedded simulator.
if(TARGET rovav_gui AND TARGET dur207_sim_core)
    rovav_add_test(tst_pages_h_gui
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_pages_h_gui.cpp ${CMAKE_CURRENT_LIST_DIR}/HPageHost.h
        LIBS rovav_gui dur207_sim_core LABEL gui TIMEOUT 120)
endif()
