#pragma once
// Asks the processor to fetch the memory at AAddress into its cache, so that
// a read of it soon need not wait on memory. A hint only: where the compiler
// offers no such call it does nothing.
inline void PrefetchForRead(const void *AAddress)
{
#if defined(__GNUC__)
    __builtin_prefetch(AAddress);
#else
    (void)AAddress;
#endif
}
