/*
 * Makes a short-lived key and certificate and answers HTTPS requests with them from a background
 * thread. A test builds a Certificate, writes its PEM for the client, starts a Server with it and
 * requests the addresses that Url() returns. The constructor sets up the TLS context, the
 * listening socket and the port before it starts the thread, so Serve() can use them without a
 * lock; after that, only the atomic stop flag changes across threads.
 */
#pragma once
// A throw-away HTTPS server on 127.0.0.1 with a certificate made at test time, for the tests of
// the HTTPS client and of what the game does with its answers.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

namespace https_test {

// A self-signed certificate for IP 127.0.0.1, written as PEM for the client to trust.
struct Certificate {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  Certificate() {
    key = EVP_EC_gen("P-256");
    cert = X509_new();
    // The field counts from zero, so 2 means X.509 v3, the version that allows the extensions
    // added below.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    // A client that connects by address looks for it among the subject alternative names, and
    // CA:TRUE lets the certificate stand as its own issuer. Both must be added before X509_sign,
    // because the signature covers them.
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                              std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
      X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
      X509_add_ext(cert, ext, -1);
      X509_EXTENSION_free(ext);
    }
    X509_sign(cert, key, EVP_sha256());
  }
  ~Certificate() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
  void WritePem(const std::filesystem::path& path) const {
    FILE* f = std::fopen(path.c_str(), "w");
    PEM_write_X509(f, cert);
    std::fclose(f);
  }
};

// Answers /ok with 200, /missing with 404, /boom with 500, one connection at a time.
class Server {
 public:
  explicit Server(const Certificate& c) {
    ctx = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(ctx, c.cert);
    SSL_CTX_use_PrivateKey(ctx, c.key);
    listenFd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The zeroed address asks for port 0, so the kernel picks a free one; getsockname then reads
    // back which.
    bind(listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(listenFd, 8);
    socklen_t len = sizeof addr;
    getsockname(listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    thread = std::thread([this] { Serve(); });
  }
  ~Server() {
    // The thread must have ended before the socket and the context it uses are released.
    stop = true;
    thread.join();
    close(listenFd);
    SSL_CTX_free(ctx);
  }
  std::string Url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port) + path; }

 private:
  void Serve() {
    while (!stop) {
      pollfd p{listenFd, POLLIN, 0};
      // Waking every 50 ms lets the loop notice stop even when no client connects.
      if (poll(&p, 1, 50) <= 0) continue;
      const int fd = accept(listenFd, nullptr, nullptr);
      if (fd < 0) continue;
      // A silent client holds up a single socket read or write for at most two seconds, so it
      // cannot keep the destructor waiting in join for good.
      timeval tv{2, 0};
      setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
      SSL* ssl = SSL_new(ctx);
      SSL_set_fd(ssl, fd);
      if (SSL_accept(ssl) == 1) Answer(ssl);
      SSL_free(ssl);
      close(fd);
      ERR_clear_error();
    }
  }
  static void Answer(SSL* ssl) {
    std::string request;
    char buf[1024];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 8192) {
      const int n = SSL_read(ssl, buf, sizeof buf);
      if (n <= 0) return;
      request.append(buf, n);
    }
    // Skips the four characters of "GET ". In "GET /ok HTTP/1.1" the next space is at index 7, so
    // 7 - 4 = 3 characters give /ok.
    const std::string path = request.substr(4, request.find(' ', 4) - 4);
    std::string status = "404 Not Found", body = "no such page";
    if (path == "/ok") status = "200 OK", body = "hello from the wall";
    if (path == "/boom") status = "500 Internal Server Error", body = "broken";
    const std::string response = "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
                                 "\r\nConnection: close\r\n\r\n" + body;
    SSL_write(ssl, response.data(), static_cast<int>(response.size()));
    SSL_shutdown(ssl);
  }

  SSL_CTX* ctx = nullptr;
  int listenFd = -1;
  int port = 0;
  std::atomic<bool> stop{false};
  std::thread thread;
};

}  // namespace https_test
