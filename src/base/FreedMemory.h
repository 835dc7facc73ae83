#pragma once

// Hands memory the process has freed back to the system. The C library keeps freed pages for
// reuse, so a working set let go of after a burst of typing would otherwise stay resident.
void returnFreedMemory();
