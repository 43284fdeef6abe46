// The kernel table's one list: a line per pointer, with the kernels the
// sets bind behind it. KernelSets.h turns it into the KernelSet fields, every
// set's entries, the declarations of every set's kernels and ForEachBinding;
// KernelTable.cpp into the pointers' definitions. Nothing else names a
// pointer of the table.
//
//   OSTREL_KERNEL_FAMILIES(MATRIX, CLASS, X)
//     MATRIX(X, kind, field, Owner, pointer, kernels...): a pointer of a
//       matrix type (a member of the class template vTMatrix44),
//     CLASS(X, kind, field, Owner, pointer, kernels...): a pointer of a
//       plain class;
//   X is passed through to the readers (the set being read); field names the
//   KernelSet member, Owner::pointer is the live pointer; and kind says where
//   the kernels are:
//     EACH, kernel          every set's namespace defines `kernel` (a function
//                           of the pointer's type; for a matrix pointer, one
//                           overload per matrix type): the unit that holds it
//                           is compiled once per set (units/, KernelSetList.h)
//     FIXED, default, avx   members of Owner that the kernel's name fixes: a
//                           set binds `default` or `avx` by the fixed column
//                           of its line in KernelSetList.h
//   Where the sets bind the same kernel, the switches do not store it.
//
// A new family: write its body over the lane vocabulary (kernels/lanes/) and
// its kernels in a unit of units/ (a file there is a unit), declare
// its pointer in the owner's public header, add its EACH line(s) here. The
// order of the lines is the order in which the switches store the pointers.
// A new kernel set: its backend in lanes/ and its line in KernelSetList.h.
//
// How a family owns its pointer (one convention for new families): the
// pointer is a protected static member of the type whose operation it
// serves, called by that type's public member (vFrustum, vBoxVolume,
// vTMatrix44); where the operation is a free function or spans types, of a
// class v<Family>Kernels whose protected pointers its callers reach as
// friends: the types whose members call them (vRotationKernels) or a
// struct of detail:: (vEyeRelativeKernels: a friend function would
// redeclare the exported function and lose its dllimport on Windows). A new family exports
// only the pointer: its kernels are the sets' (EACH), no _<Name>Default or
// _<Name>AVX member. vRayKernels keeps its public pointers and those
// members: they are exported names and access, which the ABI baselines hold.
#pragma once

// clang-format off
#define OSTREL_KERNEL_FAMILIES(MATRIX, CLASS, X)                                                                     \
  MATRIX(X, FIXED, productF, vMatrix44f, MultiplyAB, _MultiplyABDefault, _MultiplyABDefault) \
  MATRIX(X, FIXED, inverseTransposeF, vMatrix44f, _ComputeInverseTransposeTransform, _ComputeInverseTransposeTransformDefault, _ComputeInverseTransposeTransformDefault) \
  MATRIX(X, FIXED, productFA, vMatrix44fA, MultiplyAB, _MultiplyABDefault, _MultiplyABDefault) \
  MATRIX(X, FIXED, inverseTransposeFA, vMatrix44fA, _ComputeInverseTransposeTransform, _ComputeInverseTransposeTransformDefault, _ComputeInverseTransposeTransformDefault) \
  MATRIX(X, FIXED, productD, vMatrix44d, MultiplyAB, _MultiplyABDefault, _MultiplyABAVXEntry) \
  MATRIX(X, FIXED, inverseTransposeD, vMatrix44d, _ComputeInverseTransposeTransform, _ComputeInverseTransposeTransformDefault, _ComputeInverseTransposeTransformAVX) \
  MATRIX(X, FIXED, productDA, vMatrix44dA, MultiplyAB, _MultiplyABDefault, _MultiplyABAVXEntry) \
  MATRIX(X, FIXED, inverseTransposeDA, vMatrix44dA, _ComputeInverseTransposeTransform, _ComputeInverseTransposeTransformDefault, _ComputeInverseTransposeTransformAVX) \
  MATRIX(X, FIXED, normalMatrixF, vMatrix44f, _ComputeNormalMatrix, _ComputeNormalMatrixDefault, _ComputeNormalMatrixDefault) \
  MATRIX(X, FIXED, normalMatrixFA, vMatrix44fA, _ComputeNormalMatrix, _ComputeNormalMatrixDefault, _ComputeNormalMatrixDefault) \
  MATRIX(X, FIXED, normalMatrixD, vMatrix44d, _ComputeNormalMatrix, _ComputeNormalMatrixDefault, _ComputeNormalMatrixAVX) \
  MATRIX(X, FIXED, normalMatrixDA, vMatrix44dA, _ComputeNormalMatrix, _ComputeNormalMatrixDefault, _ComputeNormalMatrixAVX) \
  CLASS(X, EACH, classifyBoxes, vFrustum, _ClassifyBoxes, ClassifyBoxes) \
  CLASS(X, EACH, classifySpheres, vFrustum, _ClassifySpheres, ClassifySpheres) \
  CLASS(X, EACH, collectVisible, vFrustum, _CollectVisible, CollectVisible) \
  CLASS(X, EACH, classifyBoxArrays, vFrustum, _ClassifyBoxArrays, ClassifyBoxArrays) \
  CLASS(X, EACH, collectVisibleArrays, vFrustum, _CollectVisibleArrays, CollectVisibleArrays) \
  CLASS(X, EACH, transformBoxes, vBoxVolume, _TransformArray, TransformArray) \
  CLASS(X, EACH, transformBoxesEach, vBoxVolume, _TransformArrayEach, TransformArrayEach) \
  MATRIX(X, EACH, productArrayF, vMatrix44f, _MultiplyArray, MultiplyArray) \
  MATRIX(X, EACH, productArrayFA, vMatrix44fA, _MultiplyArray, MultiplyArray) \
  MATRIX(X, EACH, productArrayD, vMatrix44d, _MultiplyArray, MultiplyArray) \
  MATRIX(X, EACH, productArrayDA, vMatrix44dA, _MultiplyArray, MultiplyArray) \
  MATRIX(X, EACH, transformPointsF, vMatrix44f, _TransformPoints, TransformPoints) \
  MATRIX(X, EACH, transformPointsFA, vMatrix44fA, _TransformPoints, TransformPoints) \
  MATRIX(X, EACH, normalMatricesF, vMatrix44f, _ComputeNormalMatrices, ComputeNormalMatrices) \
  MATRIX(X, EACH, normalMatricesFA, vMatrix44fA, _ComputeNormalMatrices, ComputeNormalMatrices) \
  MATRIX(X, EACH, normalMatricesD, vMatrix44d, _ComputeNormalMatrices, ComputeNormalMatrices) \
  MATRIX(X, EACH, normalMatricesDA, vMatrix44dA, _ComputeNormalMatrices, ComputeNormalMatrices) \
  MATRIX(X, EACH, hierarchyF, vMatrix44f, _UpdateHierarchy, UpdateHierarchy) \
  MATRIX(X, EACH, hierarchyFA, vMatrix44fA, _UpdateHierarchy, UpdateHierarchy) \
  MATRIX(X, EACH, hierarchyD, vMatrix44d, _UpdateHierarchy, UpdateHierarchy) \
  MATRIX(X, EACH, hierarchyDA, vMatrix44dA, _UpdateHierarchy, UpdateHierarchy) \
  CLASS(X, EACH, eyeRelativeArray, vEyeRelativeKernels, _ComputeEyeRelativeArray, ComputeEyeRelativeArray) \
  CLASS(X, EACH, composeTRSF, vRotationKernels, _ComposeTRS, ComposeTRS) \
  CLASS(X, EACH, composeTRSFA, vRotationKernels, _ComposeTRSAligned, ComposeTRS) \
  CLASS(X, EACH, quaternionProducts, vRotationKernels, _MultiplyArray, MultiplyQuaternions) \
  CLASS(X, EACH, rotateVectors, vRotationKernels, _RotateVectors, RotateVectors) \
  CLASS(X, EACH, rotatePoints, vRotationKernels, _RotatePoints, RotatePoints) \
  CLASS(X, EACH, closestBox, vRayKernels, _ClosestBox, ClosestBox) \
  CLASS(X, EACH, intersectBoxes, vRayKernels, _IntersectBoxes, IntersectBoxes) \
  CLASS(X, EACH, closestTriangle, vRayKernels, _ClosestTriangle, ClosestTriangle) \
  CLASS(X, EACH, classifyCones, vCullingKernels, _ClassifyCones, ClassifyCones) \
  CLASS(X, EACH, classifyOrientedBoxes, vCullingKernels, _ClassifyOrientedBoxes, ClassifyOrientedBoxes) \
  CLASS(X, EACH, projectBoxes, vCullingKernels, _ProjectBoxes, ProjectBoxes) \
  CLASS(X, EACH, boxOfPoints, vCullingKernels, _BoxOfPoints, BoxOfPoints)
// clang-format on
