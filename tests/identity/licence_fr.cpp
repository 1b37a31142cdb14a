// The French agreement of the check's other product.
#include "profile/profile.h"

namespace profile {
namespace {

// Read as it is by pack_licences.py, which compresses it for the installer stub.
const char kLicenceFrench[] =
    "CONDITIONS DE LICENCE QUILLBROOK POUR TESSALINE STUDIO\r\n"
    "\r\n"
    "Tessaline Studio vous est concédé sous licence, non vendu. Copyright (C) Quillbrook.";

}  // namespace

const char* LicenceFrench() { return kLicenceFrench; }

}  // namespace profile
