// The English agreement of the check's other product.
#include "profile/profile.h"

namespace profile {
namespace {

// Read as it is by pack_licences.py, which compresses it for the installer stub.
const char kLicenceEnglish[] =
    "QUILLBROOK LICENCE TERMS FOR TESSALINE STUDIO\r\n"
    "\r\n"
    "Tessaline Studio is licensed to you, not sold. Copyright (C) Quillbrook.";

}  // namespace

const char* LicenceEnglish() { return kLicenceEnglish; }

}  // namespace profile
