#include <libssh/libssh.h>

#include <mutex>

#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/socket.h"
#include "platform/terminal/putty_key.h"
#include "platform/terminal/terminal.h"

namespace dravik {
namespace {

using TKey = std::unique_ptr<ssh_key_struct, decltype(&ssh_key_free)>;

// Several logins of one upload may meet a host for the first time at once.
std::mutex KnownHostsLock;

TKey LoadKey(const TSSHLogin& aLogin) {
  ssh_key key = nullptr;
  if (aLogin.FPrivateKey.empty()) return {key, ssh_key_free};
  const std::optional<std::string> text = IsPuttyKey(aLogin.FPrivateKey)
                                              ? PuttyKeyToOpenSSH(aLogin.FPrivateKey, aLogin.FPassword)
                                              : aLogin.FPrivateKey;
  if (!text || ssh_pki_import_privkey_base64(text->c_str(), aLogin.FPassword.c_str(), nullptr, nullptr,
                                             &key) != SSH_OK) {
    throw ESSHError("Invalid private key");
  }
  return {key, ssh_key_free};
}

class TSSH final : public ITerminal {
 public:
  TSSH(const TTerminalAddress& aAddress, const TSSHLogin& aLogin) {
    if (!FSession) throw std::bad_alloc();
    const TKey key = LoadKey(aLogin);
    Connect(aAddress, aLogin);
    CheckHostKey(aAddress, aLogin, false);
    if (!Authenticate(aLogin, key.get())) throw EInvalidUserOrPassword();
    CheckHostKey(aAddress, aLogin, true);

    FChannel.reset(ssh_channel_new(Session()));
    if (!FChannel) Fail();
    Check(ssh_channel_open_session(FChannel.get()));
    Check(ssh_channel_request_pty_size(FChannel.get(), kTerminalType, kTerminalColumns, kTerminalRows));
    Check(ssh_channel_request_shell(FChannel.get()));
  }

  std::optional<std::string> Read(std::chrono::milliseconds aLimit, const std::stop_token& aStop) override {
    if (aStop.stop_requested()) throw EAbort();
    // libssh's wait cannot be woken, so it is kept short; data ends it at once.
    constexpr std::chrono::milliseconds kLongestWait{50};
    char bytes[4096];
    const int count = ssh_channel_read_timeout(FChannel.get(), bytes, sizeof(bytes), 0,
                                               static_cast<int>(std::min(aLimit, kLongestWait).count()));
    if (count > 0) return std::string(bytes, count);
    if (count == SSH_ERROR || ssh_channel_is_eof(FChannel.get()) != 0 ||
        ssh_channel_is_open(FChannel.get()) == 0 || ssh_is_connected(Session()) == 0) {
      return std::nullopt;
    }
    return "";
  }

  void Write(std::string_view aText) override {
    const auto size = static_cast<std::uint32_t>(aText.size());
    if (ssh_channel_write(FChannel.get(), aText.data(), size) != static_cast<int>(size)) Fail();
  }

 private:
  struct TEndSession {
    void operator()(ssh_session aSession) const {
      ssh_disconnect(aSession);
      ssh_free(aSession);
    }
  };

  ssh_session Session() const { return FSession.get(); }

  [[noreturn]] void Fail() const {
    throw ESSHError("Communication failed: SSH error code {} ({})", ssh_get_error_code(Session()),
                    ssh_get_error(Session()));
  }

  void Check(int aResult) const {
    if (aResult != SSH_OK) Fail();
  }

  void Connect(const TTerminalAddress& aAddress, const TSSHLogin& aLogin) {
    // The account's own SSH settings and known hosts have no say in what the server trusts.
    const bool useConfigFiles = false;
    const long timeout = aAddress.FTimeout.count();
    const int noDelay = 1;
    const std::string knownHosts = ReplaceAll(aLogin.FKnownHosts.string(), "%", "%%");
    const std::pair<ssh_options_e, const void*> options[] = {{SSH_OPTIONS_PROCESS_CONFIG, &useConfigFiles},
                                                             {SSH_OPTIONS_SSH_DIR, "/nonexistent"},
                                                             {SSH_OPTIONS_HOST, aAddress.FHost.c_str()},
                                                             {SSH_OPTIONS_PORT, &aAddress.FPort},
                                                             {SSH_OPTIONS_USER, aLogin.FUser.c_str()},
                                                             {SSH_OPTIONS_TIMEOUT, &timeout},
                                                             {SSH_OPTIONS_NODELAY, &noDelay},
                                                             {SSH_OPTIONS_KNOWNHOSTS, knownHosts.c_str()},
                                                             {SSH_OPTIONS_GLOBAL_KNOWNHOSTS, "/dev/null"}};
    for (const auto& [option, value] : options) Check(ssh_options_set(Session(), option, value));
    Check(ssh_connect(Session()));
  }

  void CheckHostKey(const TTerminalAddress& aAddress, const TSSHLogin& aLogin, bool aRecordWhenNew) {
    const std::lock_guard lock(KnownHostsLock);
    const ssh_known_hosts_e state = ssh_session_is_known_server(Session());
    if (state == SSH_KNOWN_HOSTS_CHANGED || state == SSH_KNOWN_HOSTS_OTHER) {
      throw ESSHError("The SSH host key of {} differs from the one in \"{}\".", aAddress.FHost,
                      aLogin.FKnownHosts.string());
    }
    if (state == SSH_KNOWN_HOSTS_ERROR) Fail();
    if (state == SSH_KNOWN_HOSTS_OK || !aRecordWhenNew) return;
    // Made here so that it belongs to the data folder's account, also when root runs the installer.
    CreateFileOnce(aLogin.FKnownHosts, "");
    Check(ssh_session_update_known_hosts(Session()));
  }

  bool Authenticate(const TSSHLogin& aLogin, ssh_key aKey) {
    if (Succeeded(ssh_userauth_none(Session(), nullptr))) return true;
    if (aKey != nullptr && Succeeded(ssh_userauth_publickey(Session(), nullptr, aKey))) return true;
    if (aLogin.FPassword.empty()) return false;
    // One try only: hosts lock an account after a few wrong passwords.
    const int methods = ssh_userauth_list(Session(), nullptr);
    if ((methods & SSH_AUTH_METHOD_PASSWORD) != 0) {
      return Succeeded(ssh_userauth_password(Session(), nullptr, aLogin.FPassword.c_str()));
    }
    return (methods & SSH_AUTH_METHOD_INTERACTIVE) != 0 && AnswerWithPassword(aLogin.FPassword);
  }

  bool AnswerWithPassword(const std::string& aPassword) {
    constexpr int kMostRounds = 5;  // a host may send rounds without a question
    bool wasAsked = false;
    for (int round = 0; round < kMostRounds; ++round) {
      const int result = ssh_userauth_kbdint(Session(), nullptr, nullptr);
      if (result != SSH_AUTH_INFO) return Succeeded(result);
      const int questions = ssh_userauth_kbdint_getnprompts(Session());
      if (questions == 0) continue;
      if (questions > 1 || std::exchange(wasAsked, true)) return false;
      Check(ssh_userauth_kbdint_setanswer(Session(), 0, aPassword.c_str()));
    }
    return false;
  }

  bool Succeeded(int aResult) const {
    if (aResult == SSH_AUTH_ERROR || aResult == SSH_AUTH_AGAIN) Fail();
    return aResult == SSH_AUTH_SUCCESS;
  }

  const std::unique_ptr<ssh_session_struct, TEndSession> FSession{ssh_new()};
  std::unique_ptr<ssh_channel_struct, decltype(&ssh_channel_free)> FChannel{nullptr, ssh_channel_free};
};

}  // namespace

std::unique_ptr<ITerminal> OpenSSH(const TTerminalAddress& aAddress, const TSSHLogin& aLogin) {
  return std::make_unique<TSSH>(aAddress, aLogin);
}

}  // namespace dravik
