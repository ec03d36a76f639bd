#include "platform/qt/QtSockets.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <QCoreApplication>
#include <QHostAddress>

namespace plat {

std::string IPv4Text(const QHostAddress& address) {
  bool ok = false;
  quint32 v4 = address.toIPv4Address(&ok);
  return ok ? QHostAddress(v4).toString().toStdString() : address.toString().toStdString();
}

// ---- QtConnection -----------------------------------------------------------------------------

QtConnection::QtConnection(QTcpSocket* accepted) {
  accepted->setParent(nullptr);
  Attach(accepted);
  // Probes a silent peer: a machine or path that has gone is noticed in about a minute.
  const qintptr fd = accepted->socketDescriptor();
  if (fd >= 0) {
    int on = 1, idle = 30, interval = 10, count = 3;
    const int s = static_cast<int>(fd);
    ::setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(s, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(s, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(s, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
  }
  // Bytes or a close that came before the game took the connection are raised now.
  std::shared_ptr<bool> alive = alive_;
  QMetaObject::invokeMethod(
      accepted,
      [this, alive, accepted] {
        if (!*alive || socket_ != accepted) return;
        if (accepted->bytesAvailable() > 0) {
          QByteArray bytes = accepted->readAll();
          if (auto f = onData) f(std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
        }
        if (*alive && socket_ == accepted && accepted->state() == QAbstractSocket::UnconnectedState)
          if (auto f = onClose) f();
      },
      Qt::QueuedConnection);
}

QtConnection::~QtConnection() {
  *alive_ = false;
  Release();
}

void QtConnection::Attach(QTcpSocket* socket) {
  socket_ = socket;
  socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  std::shared_ptr<bool> alive = alive_;
  // Each handler first checks that this connection still exists and still uses the
  // socket: a queued signal of a socket we have closed is dropped, so our own close
  // raises nothing.
  auto current = [this, alive, socket] { return *alive && socket_ == socket; };
  QObject::connect(
      socket, &QTcpSocket::connected, socket,
      [this, current] {
        if (current())
          if (auto f = onConnect) f();
      },
      Qt::QueuedConnection);
  QObject::connect(
      socket, &QTcpSocket::readyRead, socket,
      [this, current, socket] {
        if (!current()) return;
        QByteArray bytes = socket->readAll();
        if (bytes.isEmpty()) return;
        if (auto f = onData) f(std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
      },
      Qt::QueuedConnection);
  QObject::connect(
      socket, &QTcpSocket::disconnected, socket,
      [this, current] {
        if (current())
          if (auto f = onClose) f();
      },
      Qt::QueuedConnection);
  QObject::connect(
      socket, &QTcpSocket::errorOccurred, socket,
      [this, current, socket](QAbstractSocket::SocketError error) {
        if (!current()) return;
        // The peer's close comes as the close event; only real failures are errors.
        if (error == QAbstractSocket::RemoteHostClosedError) return;
        if (auto f = onError) f(socket->errorString().toStdString());
      },
      Qt::QueuedConnection);
}

void QtConnection::Release() {
  if (!socket_) return;
  QTcpSocket* s = socket_;
  socket_ = nullptr;
  // A connection the game keeps until the process ends outlives the application:
  // the system closes the socket then.
  if (!QCoreApplication::instance()) return;
  s->disconnect();
  s->flush();
  s->disconnectFromHost();  // what was written still goes out
  s->deleteLater();
}

void QtConnection::Connect(const std::string& host, int port) {
  Release();
  Attach(new QTcpSocket());
  socket_->connectToHost(QString::fromStdString(host), static_cast<quint16>(port), QIODevice::ReadWrite,
                         QAbstractSocket::IPv4Protocol);
}

bool QtConnection::IsConnected() const {
  return socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

bool QtConnection::Send(const std::string& bytes) {
  if (!IsConnected()) return false;
  qint64 n = socket_->write(bytes.data(), static_cast<qint64>(bytes.size()));
  socket_->flush();
  return n == static_cast<qint64>(bytes.size());
}

void QtConnection::Close() { Release(); }

std::size_t QtConnection::QueuedBytes() const {
  return socket_ ? static_cast<std::size_t>(socket_->bytesToWrite()) : 0;
}

std::string QtConnection::RemoteIp() const { return socket_ ? IPv4Text(socket_->peerAddress()) : std::string(); }
int QtConnection::RemotePort() const { return socket_ ? socket_->peerPort() : 0; }
std::string QtConnection::LocalIp() const { return socket_ ? IPv4Text(socket_->localAddress()) : std::string(); }

// ---- QtListener -------------------------------------------------------------------------------

QtListener::QtListener() : server_(new QTcpServer()) {
  std::shared_ptr<bool> alive = alive_;
  QObject::connect(
      server_, &QTcpServer::newConnection, server_,
      [this, alive] {
        if (*alive) TakePending();
      },
      Qt::QueuedConnection);
}

QtListener::~QtListener() {
  *alive_ = false;
  if (!QCoreApplication::instance()) return;  // the process is ending
  Close();
  server_->disconnect();
  server_->deleteLater();  // it may be the object whose event is running now
}

bool QtListener::Listen(int port) {
  Close();
  if (port < 0 || port > 65535) return false;
  // A burst of players knocking at once is queued, not left hanging.
  server_->setListenBacklogSize(1024);
  return server_->listen(QHostAddress::AnyIPv4, static_cast<quint16>(port));
}

int QtListener::LocalPort() const { return server_->isListening() ? server_->serverPort() : 0; }

void QtListener::Close() {
  server_->close();
  while (QTcpSocket* s = server_->nextPendingConnection()) {
    s->abort();
    s->deleteLater();
  }
}

void QtListener::TakePending() {
  std::shared_ptr<bool> alive = alive_;
  while (*alive) {
    QTcpSocket* request = server_->nextPendingConnection();
    if (!request) return;
    QTcpSocket** outer = request_;
    request_ = &request;
    if (auto f = onConnectionRequest) f();
    if (request) {  // left alone: refused
      request->abort();
      request->deleteLater();
    }
    if (*alive) request_ = outer;
  }
}

std::unique_ptr<TcpConnection> QtListener::Accept() {
  if (!request_ || !*request_) return nullptr;
  QTcpSocket* s = *request_;
  *request_ = nullptr;
  return std::make_unique<QtConnection>(s);
}

void QtListener::Refuse() {
  if (!request_ || !*request_) return;
  (*request_)->abort();
  (*request_)->deleteLater();
  *request_ = nullptr;
}

}  // namespace plat
