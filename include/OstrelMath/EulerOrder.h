/// \file
/// The six Tait-Bryan orders of Euler angles (intrinsic), for
/// vTMatrix44::FromEuler and the Euler functions of Quaternion.h.
#pragma once

namespace QTR {

/// The order of three intrinsic rotations: eXYZ turns about x, then about
/// the turned y, then about the twice-turned z, which is the matrix
/// RotationX(angles.x) * RotationY(angles.y) * RotationZ(angles.z); every
/// order is the product of its three axis rotations in the order named.
enum EEulerOrder { eXYZ, eXZY, eYXZ, eYZX, eZXY, eZYX };

}  // namespace QTR
