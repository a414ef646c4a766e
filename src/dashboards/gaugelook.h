#pragma once
// How a dial shows its values: the definition it draws with and whether its
// scale stretches to the values. A dial whose look depends on what its
// values are (their ResultKind: the name and unit the source gives them)
// carries a function that gives the look for a kind.
#include "gaugedef.h"
#include "resultkind.h"

#include <functional>

struct GaugeLook
{
    GaugeDef def;
    bool autoScale = false;
};

using GaugeLookFor = std::function<GaugeLook(const ResultKind &kind)>;
