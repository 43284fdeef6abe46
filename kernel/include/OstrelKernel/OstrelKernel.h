// Umbrella header of the kernel library.
#pragma once

#include "OstrelKernel/CPUInfos.h"
#include "OstrelKernel/Module.h"
#include "OstrelKernel/Result.h"
