// Export macro of the kernel library: everything else in it stays hidden.
#pragma once

#define OSTREL_KERNEL_API [[gnu::visibility("default")]]
