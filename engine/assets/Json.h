#pragma once

#include "engine/assets/JsonFwd.h"

#include <nlohmann/json.hpp>
