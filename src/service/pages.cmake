# Core logic of the "Nastavení" and "Kalibrace" pages: checks, conversions,
# derived labels, calibration conditions and texts. Their Form*.cpp files go
# into rovav_gui.
rovav_add_library(rovav_service_pages
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/SetupLogic.cpp
        ${CMAKE_CURRENT_LIST_DIR}/CalibrLogic.cpp
    LIBS rovav_meter Qt6::Core)
set_property(GLOBAL APPEND PROPERTY ROVAV_CORE_LIBS rovav_service_pages)
