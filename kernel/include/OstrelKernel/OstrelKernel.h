/// \file
/// Umbrella header of the kernel library: the module framework, the
/// processor query, the heap and the result codes.
#pragma once

#include "OstrelKernel/CPUInfos.h"
#include "OstrelKernel/Memory.h"
#include "OstrelKernel/Module.h"
#include "OstrelKernel/Result.h"
