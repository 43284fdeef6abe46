// Umbrella header: every public declaration of OstrelMath and of the kernel
// library it builds on.
#pragma once

#include "OstrelKernel/OstrelKernel.h"
#include "OstrelMath/BoundingVolumes.h"
#include "OstrelMath/Constants.h"
#include "OstrelMath/DepthRange.h"
#include "OstrelMath/Export.h"
#include "OstrelMath/MathModule.h"
#include "OstrelMath/Matrix44.h"
#include "OstrelMath/StreamedActivation.h"
#include "OstrelMath/Transforms.h"
#include "OstrelMath/Trigonometry.h"
#include "OstrelMath/VectorAlgebra.h"
#include "OstrelMath/Vectors.h"
