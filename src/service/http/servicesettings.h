#pragma once
// The service's own settings, beside its engines in the same file
// (VerboloService.ini, or --config FILE):
//
//   [Limits]
//   MaxConnections=256          ; open at once; the idlest make room for more
//   MaxPipelined=16             ; requests of one connection not yet answered
//   MaxUnsentBytes=1048576      ; answers written but not yet taken by a client:
//                               ; past this, its connection is not read on
//   MaxHeadBytes=65536          ; request line and header fields
//   MaxBodyBytes=8388608        ; one request's body
//   RequestTimeLimit=20         ; seconds for a request to arrive whole
//   IdleTimeLimit=30            ; seconds a connection may idle, and a client
//                               ; may leave its answer untaken
//   MaxPageTextLength=100000    ; characters of text in a page to translate
//   [Sites]
//   AllowedHosts=...            ; see destinationpolicy.h
//
// Every key may be left out; its default is the one shown.

#include "core/inifile.h"
#include "service/http/httpconnection.h"
#include "service/sites/destinationpolicy.h"

namespace verbolo::service {

struct ServiceSettings {
    HttpLimits http;
    qsizetype maxPageTextLength = 100000;
    DestinationPolicy destinations;
};

// The settings of INI over the defaults. False and ERROR (naming the
// section, the key and what it takes) when a value is wrong.
bool ReadServiceSettings(const IniFile& ini, ServiceSettings* settings, QString* error);

} // namespace verbolo::service
