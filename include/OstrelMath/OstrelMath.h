/// \file
/// Umbrella header: every public declaration of OstrelMath and of the kernel
/// library it builds on. Include it and link OstrelMath::OstrelMath (CMake)
/// or `pkg-config --libs OstrelMath`; nothing needs initialising.
///
/// \code
/// #include <OstrelMath/OstrelMath.h>
/// using namespace QTR;
///
/// vStreamedActivation::EnableStreamedVersion();  // AVX for double, if the CPU has it; at start-up
/// vMatrix44d world = vMatrix44d::kIdentity, view = world, viewWorld, normal;
/// world(0, 3) = 5.0;                                                // translate by x = 5
/// vMatrix44d::MultiplyAB(viewWorld, view, world);                   // same bits on every kernel
/// vMatrix44d::ComputeNormalMatrix(normal, viewWorld);              // normal matrix; false if singular
/// vBoxVolume box(vPoint3f(0, 0, 0), vPoint3f(1, 1, 1));
/// box += vPoint3f(3, 0, 0);                                          // grow to include a point
/// float side = box.ClassifyBy(vPlanef(vVector3f(0, 0, 1), -5.0f));  // < 0: wholly below z = 5
/// \endcode
#pragma once

#include "OstrelKernel/OstrelKernel.h"
#include "OstrelMath/BoundingVolumes.h"
#include "OstrelMath/Constants.h"
#include "OstrelMath/Culling.h"
#include "OstrelMath/DepthRange.h"
#include "OstrelMath/Export.h"
#include "OstrelMath/EyeRelative.h"
#include "OstrelMath/Frustum.h"
#include "OstrelMath/MathModule.h"
#include "OstrelMath/Matrix44.h"
#include "OstrelMath/Planes.h"
#include "OstrelMath/Quaternion.h"
#include "OstrelMath/Ray.h"
#include "OstrelMath/StreamedActivation.h"
#include "OstrelMath/Text.h"
#include "OstrelMath/Transforms.h"
#include "OstrelMath/Trigonometry.h"
#include "OstrelMath/VectorAlgebra.h"
#include "OstrelMath/Vectors.h"

/// \namespace QTR
/// Everything of OstrelMath and of the kernel library it builds on, except
/// the struct vConstants and the marker function. The families: scalar
/// constants (vTConstants), small value types (vTVec2, vTVec3, vTVec4,
/// vTPoint3, vTVector3, vTSphere, vTPlane and their aliases vVec3f,
/// vPoint3f, ...), the 4x4 matrix vTMatrix44 (vMatrix44f, vMatrix44d, ...)
/// with its kernel table and vStreamedActivation, bounding volumes
/// (vBoundingVolume, vSphereVolume, vBoxVolume), the module vMathModule, and
/// from the kernel library vModule, GetCPUInfos with vCPUInfos and the
/// kCPUFeature bits, and the result codes (vResult, S_OK, E_POINTER, ...).
