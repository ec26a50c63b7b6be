// What the VM debugger's tests against a real JVM share: a connection that
// listens, a JVM started to connect to it, and waits for the events that
// the connection hands over (delivered here by the test, as the main
// window's handler does in the program).
#pragma once

#include "java/msvm/MsvmConnection.h"
#include "java/msvm/MsvmDebuggee.h"
#include "tests/java/jdwp/JDWPRealVMFixture.h"

#include "platform/base/wintime.h"

#include <functional>
#include <memory>
#include <vector>

namespace msvmtest {

class MsvmJvm : public jdwptest::RealVM {
protected:
    void TearDown() override
    {
        if (connection) {
            connection->End();
            // The connection's end is handed over too; nothing is left behind.
            WaitForEvent(MsvmEvent::kEnded);
        }
        vm.reset();
        connection.reset();
        RealVM::TearDown();
        if (!classes.empty()) std::filesystem::remove_all(classes);
    }

    // Compiles Main and starts it under a listening connection; false when
    // the JDK is not there.
    bool Launch(const std::string& name, const std::string& source)
    {
        classes = jdwptest::CompileProgram(name, {{"Main.java", source}});
        if (classes.empty()) return false;
        connection = MsvmConnection::Listen([this](const MsvmEvent& event) { events.push_back(event); });
        if (!connection) return false;
        vm = std::make_shared<MsvmDebuggee>(connection);
        StartVM(classes, "transport=dt_socket,server=n,suspend=y,address=127.0.0.1:" + std::to_string(connection->Port()));
        return true;
    }

    // Hands over events until one of the kind came (it is taken); false
    // after 20 s.
    std::optional<MsvmEvent> WaitForEvent(int kind)
    {
        const DWORD start = GetTickCount();
        for (;;) {
            MsvmConnection::DeliverEvents();
            for (auto it = events.begin(); it != events.end(); ++it) {
                if (it->kind == kind) {
                    MsvmEvent event = *it;
                    events.erase(it);
                    return event;
                }
            }
            if (GetTickCount() - start > 20000) return std::nullopt;
            WaitForSingleObject(GetCurrentProcess(), 5);
        }
    }

    std::filesystem::path classes;
    std::shared_ptr<MsvmConnection> connection;
    std::shared_ptr<MsvmDebuggee> vm;
    std::vector<MsvmEvent> events;
};

} // namespace msvmtest
