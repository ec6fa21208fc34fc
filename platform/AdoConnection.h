#pragma once

#include <string>

namespace platform {

// The ODBC connection the data module carries. Nothing in the program opens it; it only
// answers its state and can be closed.
class TADOConnection {
public:
    std::string Provider = "MSDASQL.1";
    std::string DataSource = "ETSTemp";
    std::string UserName;
    std::string Password;

    bool Connected() const { return connected_; }
    void Close() { connected_ = false; }

private:
    bool connected_ = false;
};

}  // namespace platform
