/*
 * Runs openssl three times in the constructor to leave a CA, a server key and a certificate signed
 * by that CA in the caller's folder. The object keeps only paths, so the folder must outlive their
 * use.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fyrne::net::test {

// A certificate authority made with openssl for one test, and a server certificate it signed
// for 127.0.0.1, ::1 and localhost. Clients trust it through the file caFile() (SSL_CERT_FILE).
class TestCertificateAuthority {
public:
  explicit TestCertificateAuthority(const std::filesystem::path& folder)
      : m_ca(folder / "ca.pem"), m_certificate(folder / "server.pem"), m_key(folder / "server.key") {
    const std::string dir = folder.string();
    // The temporary stream closes when this statement ends, so the extensions are on disk before
    // openssl reads them.
    std::ofstream(folder / "server.ext") << "subjectAltName=IP:127.0.0.1,IP:::1,DNS:localhost\n"
                                            "basicConstraints=CA:FALSE\n"
                                            "keyUsage=digitalSignature\n"
                                            "extendedKeyUsage=serverAuth\n";
    // Quoting keeps a folder path with spaces whole; the path itself must contain no single quote.
    const std::string quiet = " >>'" + dir + "/openssl.log' 2>&1";
    // The third command signs the second's server.csr with the first's ca.pem and ca.key, so the
    // order is fixed.
    const std::string commands[] = {
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
        " -subj '/CN=fyrne test CA' -addext basicConstraints=critical,CA:TRUE"
        " -addext keyUsage=critical,keyCertSign,cRLSign"
        " -keyout '" + dir + "/ca.key' -out '" + dir + "/ca.pem'",
        "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj '/CN=127.0.0.1'"
        " -keyout '" + dir + "/server.key' -out '" + dir + "/server.csr'",
        "openssl x509 -req -days 2 -in '" + dir + "/server.csr' -CA '" + dir + "/ca.pem' -CAkey '" + dir +
            "/ca.key' -CAcreateserial -extfile '" + dir + "/server.ext' -out '" + dir + "/server.pem'",
    };
    for (const std::string& command : commands) {
      if (std::system((command + quiet).c_str()) != 0) {
        // Later commands need this one's output, so the loop ends here. The object still gets
        // built, and its paths may name missing files.
        ADD_FAILURE() << "openssl failed: " << command;
        return;
      }
    }
  }

  const std::filesystem::path& caFile() const noexcept { return m_ca; }
  const std::filesystem::path& certificateFile() const noexcept { return m_certificate; }
  const std::filesystem::path& keyFile() const noexcept { return m_key; }

private:
  std::filesystem::path m_ca;
  std::filesystem::path m_certificate;
  std::filesystem::path m_key;
};

}  // namespace fyrne::net::test
