// The kernel table's one list: a line per pointer, with the kernel each set
// binds behind it. KernelSets.h turns it into the KernelSet fields, every
// set's entries and ForEachBinding; KernelTable.cpp into the pointers'
// definitions. Nothing else names a pointer of the table.
//
//   OSTREL_KERNEL_FAMILIES(MATRIX, CLASS)
//     MATRIX(field, Owner, pointer, defaultKernel, avxKernel): a pointer of
//       a matrix type (a member of the class template vTMatrix44),
//     CLASS(field, Owner, pointer, defaultKernel, avxKernel): a pointer of a
//       plain class;
//   field names the KernelSet member, Owner::pointer is the live pointer,
//   and each kernel column names the member of Owner that the set puts
//   behind it (defaultKernel for kDefaultSet, avxKernel for kAVXSet). Where
//   a set has no kernel of its own for a pointer, its column repeats the
//   default one; the switches store only the pointers whose columns differ.
//
// A new family: declare its pointer and kernels in the class's public header,
// write the kernels, add its line(s) here. The order of the lines is the
// order in which the switches store the pointers.
// A new kernel set: a column here, its column reader, its KernelSet and its
// entry in kKernelSets (KernelSets.h). A set of another architecture (NEON)
// goes with its reader and KernelSet under that architecture's #if, as the
// AVX set's would under x86's: a column that no reader names is never
// compiled, so its kernels need not exist there.
#pragma once

// clang-format off
#define OSTREL_KERNEL_FAMILIES(MATRIX, CLASS)                                                                     \
  MATRIX(productF,           vMatrix44f,  MultiplyAB,                         _MultiplyABDefault,                    _MultiplyABDefault)                         \
  MATRIX(inverseTransposeF,  vMatrix44f,  _ComputeInverseTransposeTransform,  _ComputeInverseTransposeTransformDefault, _ComputeInverseTransposeTransformDefault) \
  MATRIX(productFA,          vMatrix44fA, MultiplyAB,                         _MultiplyABDefault,                    _MultiplyABDefault)                         \
  MATRIX(inverseTransposeFA, vMatrix44fA, _ComputeInverseTransposeTransform,  _ComputeInverseTransposeTransformDefault, _ComputeInverseTransposeTransformDefault) \
  MATRIX(productD,           vMatrix44d,  MultiplyAB,                         _MultiplyABDefault,                    _MultiplyABAVXEntry)                        \
  MATRIX(inverseTransposeD,  vMatrix44d,  _ComputeInverseTransposeTransform,  _ComputeInverseTransposeTransformDefault, _ComputeInverseTransposeTransformAVX)     \
  MATRIX(productDA,          vMatrix44dA, MultiplyAB,                         _MultiplyABDefault,                    _MultiplyABAVXEntry)                        \
  MATRIX(inverseTransposeDA, vMatrix44dA, _ComputeInverseTransposeTransform,  _ComputeInverseTransposeTransformDefault, _ComputeInverseTransposeTransformAVX)     \
  MATRIX(normalMatrixF,      vMatrix44f,  _ComputeNormalMatrix,               _ComputeNormalMatrixDefault,           _ComputeNormalMatrixDefault)                \
  MATRIX(normalMatrixFA,     vMatrix44fA, _ComputeNormalMatrix,               _ComputeNormalMatrixDefault,           _ComputeNormalMatrixDefault)                \
  MATRIX(normalMatrixD,      vMatrix44d,  _ComputeNormalMatrix,               _ComputeNormalMatrixDefault,           _ComputeNormalMatrixAVX)                    \
  MATRIX(normalMatrixDA,     vMatrix44dA, _ComputeNormalMatrix,               _ComputeNormalMatrixDefault,           _ComputeNormalMatrixAVX)                    \
  CLASS(classifyBoxes,       vFrustum,    _ClassifyBoxes,                     _ClassifyBoxesDefault,                 _ClassifyBoxesAVX)                          \
  CLASS(classifySpheres,     vFrustum,    _ClassifySpheres,                   _ClassifySpheresDefault,               _ClassifySpheresAVX)                        \
  CLASS(collectVisible,      vFrustum,    _CollectVisible,                    _CollectVisibleDefault,                _CollectVisibleAVX)                         \
  CLASS(classifyBoxArrays,   vFrustum,    _ClassifyBoxArrays,                 _ClassifyBoxArraysDefault,             _ClassifyBoxArraysAVX)                      \
  CLASS(collectVisibleArrays, vFrustum,   _CollectVisibleArrays,              _CollectVisibleArraysDefault,          _CollectVisibleArraysAVX)                   \
  CLASS(transformBoxes,      vBoxVolume,  _TransformArray,                    _TransformArrayDefault,                _TransformArrayAVX)                         \
  CLASS(transformBoxesEach,  vBoxVolume,  _TransformArrayEach,                _TransformArrayEachDefault,            _TransformArrayEachAVX)                     \
  MATRIX(productArrayF,      vMatrix44f,  _MultiplyArray,                     _MultiplyArrayDefault,                 _MultiplyArrayAVX)                          \
  MATRIX(productArrayFA,     vMatrix44fA, _MultiplyArray,                     _MultiplyArrayDefault,                 _MultiplyArrayAVX)                          \
  MATRIX(productArrayD,      vMatrix44d,  _MultiplyArray,                     _MultiplyArrayDefault,                 _MultiplyArrayAVX)                          \
  MATRIX(productArrayDA,     vMatrix44dA, _MultiplyArray,                     _MultiplyArrayDefault,                 _MultiplyArrayAVX)                          \
  MATRIX(transformPointsF,   vMatrix44f,  _TransformPoints,                   _TransformPointsDefault,               _TransformPointsAVX)                        \
  MATRIX(transformPointsFA,  vMatrix44fA, _TransformPoints,                   _TransformPointsDefault,               _TransformPointsAVX)                        \
  MATRIX(normalMatricesF,    vMatrix44f,  _ComputeNormalMatrices,             _ComputeNormalMatricesDefault,         _ComputeNormalMatricesAVX)                  \
  MATRIX(normalMatricesFA,   vMatrix44fA, _ComputeNormalMatrices,             _ComputeNormalMatricesDefault,         _ComputeNormalMatricesAVX)                  \
  MATRIX(normalMatricesD,    vMatrix44d,  _ComputeNormalMatrices,             _ComputeNormalMatricesDefault,         _ComputeNormalMatricesAVX)                  \
  MATRIX(normalMatricesDA,   vMatrix44dA, _ComputeNormalMatrices,             _ComputeNormalMatricesDefault,         _ComputeNormalMatricesAVX)                  \
  MATRIX(hierarchyF,         vMatrix44f,  _UpdateHierarchy,                   _UpdateHierarchyDefault,               _UpdateHierarchyAVX)                        \
  MATRIX(hierarchyFA,        vMatrix44fA, _UpdateHierarchy,                   _UpdateHierarchyDefault,               _UpdateHierarchyAVX)                        \
  MATRIX(hierarchyD,         vMatrix44d,  _UpdateHierarchy,                   _UpdateHierarchyDefault,               _UpdateHierarchyAVX)                        \
  MATRIX(hierarchyDA,        vMatrix44dA, _UpdateHierarchy,                   _UpdateHierarchyDefault,               _UpdateHierarchyAVX)                        \
  CLASS(eyeRelativeArray,    vEyeRelativeKernels, _ComputeEyeRelativeArray,   _ComputeEyeRelativeArrayDefault,       _ComputeEyeRelativeArrayAVX) \
  CLASS(closestBox,          vRayKernels, _ClosestBox,                        _ClosestBoxDefault,                    _ClosestBoxAVX)                             \
  CLASS(intersectBoxes,      vRayKernels, _IntersectBoxes,                    _IntersectBoxesDefault,                _IntersectBoxesAVX)                         \
  CLASS(closestTriangle,     vRayKernels, _ClosestTriangle,                   _ClosestTriangleDefault,               _ClosestTriangleAVX) \
  CLASS(classifyCones,       vCullingKernels, _ClassifyCones,                 _ClassifyConesDefault,                 _ClassifyConesAVX) \
  CLASS(classifyOrientedBoxes, vCullingKernels, _ClassifyOrientedBoxes,       _ClassifyOrientedBoxesDefault,         _ClassifyOrientedBoxesAVX) \
  CLASS(projectBoxes,        vCullingKernels, _ProjectBoxes,                  _ProjectBoxesDefault,                  _ProjectBoxesAVX)
// clang-format on
