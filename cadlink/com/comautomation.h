// SPDX-License-Identifier: Apache-2.0

#pragma once

// The automation interface over COM: the running CAD registered under ProgID
// "Gcad.Application", called early-bound through the interface slots of cadinterfaces.h.
// Every object holds its COM interface and releases it when the last reference to it goes, so
// a command that lets its objects go releases every interface it used, on every path. A
// failing HRESULT, a failed QueryInterface and a result of the wrong type throw CadError with
// the HRESULT and the operation's name.
//
// The calling thread must have entered a COM apartment (ComApartment) and stay in it while
// any of these objects lives.

#include "cadlink/automation.h"

#include <cstdint>

namespace cadlink::com {

// Enters a single-threaded COM apartment for the life of the object: the thread of the
// tool's window (or command line) calls the CAD from there.
class ComApartment {
public:
    // Throws CadError when the thread cannot enter the apartment.
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
};

class ComCadServer : public CadServer {
public:
    // Whether an application object of the ProgID is in the running object table. Throws
    // CadError when the ProgID is not registered on this machine.
    bool IsCadRunning() override;
    // The running application: GetActiveObject, then QueryInterface for IDispatch and for the
    // application's interface. Throws CadError when none is running; never starts one.
    std::shared_ptr<CadApp> GetActiveApp() override;
};

} // namespace cadlink::com
