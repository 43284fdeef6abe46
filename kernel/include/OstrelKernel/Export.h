/// \file
/// The export macro of the kernel library: everything else in it stays hidden.
#pragma once

/// Marks what libOstrelKernel exports: default visibility on an otherwise
/// hidden library.
#define OSTREL_KERNEL_API [[gnu::visibility("default")]]
