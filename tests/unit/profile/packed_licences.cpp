// The stub's packed licence texts, built natively under the names PackedLicence...().
#define CW_PACKED_LICENCE_PREFIX Packed
#include "licences_packed.cpp"
