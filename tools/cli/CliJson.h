#pragma once
// The verbs print records with the meter library's JSON texts.
#include "meter/DUR207Json.h"
