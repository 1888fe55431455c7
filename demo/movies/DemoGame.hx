import flash.Lib;
import flash.display.Loader;
import flash.display.Sprite;
import flash.events.Event;
import flash.events.IOErrorEvent;
import flash.events.ProgressEvent;
import flash.events.SecurityErrorEvent;
import flash.external.ExternalInterface;
import flash.net.Socket;
import flash.text.TextField;
import flash.text.TextFormat;
import flash.utils.ByteArray;
import flash.utils.Endian;

/**
 * The demo's game: everything it shows comes through the launcher's resource server.
 *
 * Its game parameters (the launcher's _InitGameParams, or the movie's own flash
 * variables) name the server's port ("port"), and optionally the cache folder
 * ("root") and the content address ("cdn") for command 1. It connects with a socket,
 * sends the handshake alone, waits for the server's, then asks for every resource
 * with command 2 and shows each picture as it arrives. Through the window it
 * changes the drawn title (command 6), asks for its client identity (command 7,
 * answered by ClientCallJs 5) and puts a news link on a caption button (command 8).
 *
 * Reports, for whoever watches the window's calls: JsCallClient("5", "resources",
 * received, failed, total) once every answer is in.
 */
class DemoGame {
  static inline var CLIENT_HANDSHAKE = 0x31435352; // "RSC1"
  static inline var SERVER_HANDSHAKE = 0x31525352; // "RSR1"
  static inline var MAGIC = 0xCCEECCFF;
  static inline var PICTURES = 20;

  static var resources:Array<String> = [];
  static var params:Map<String, String> = new Map();
  static var socket:Socket;
  static var inbox:ByteArray;
  static var handshakeDone = false;
  static var started = false;
  static var received = 0;
  static var failed = 0;

  static var paramsText:TextField;
  static var identityText:TextField;
  static var progressText:TextField;
  static var storyText:TextField;
  static var gallery:Sprite;

  static function main() {
    for (i in 1...PICTURES + 1) resources.push("pictures/pic" + (i < 10 ? "0" : "") + i + ".png");
    resources.push("text/welcome.txt");
    resources.push("text/credits.txt");

    var g = Lib.current.graphics;
    g.beginFill(0x16213e);
    g.drawRect(0, 0, 960, 600);
    g.endFill();
    addText("Demo game", 28, 0xf1faee, 20, 12, 600, 40);
    paramsText = addText("Game parameters: (waiting)", 14, 0xa8dadc, 20, 56, 920, 44);
    identityText = addText("Client identity: (asking)", 14, 0xa8dadc, 20, 100, 920, 22);
    progressText = addText("Resources: waiting for the game parameters", 16, 0xffd166, 20, 126, 920, 24);
    storyText = addText("", 14, 0xf1faee, 640, 160, 300, 420);
    storyText.wordWrap = true;
    gallery = new Sprite();
    gallery.x = 20;
    gallery.y = 160;
    Lib.current.addChild(gallery);

    if (ExternalInterface.available) {
      ExternalInterface.addCallback("_InitGameParams", function(text:Dynamic) {
        readParams(Std.string(text));
        start();
      });
      ExternalInterface.addCallback("ClientCallJs", Reflect.makeVarArgs(function(args:Array<Dynamic>) {
        if (args.length >= 2 && Std.string(args[0]) == "5") {
          var parts = [for (i in 1...args.length) Std.string(args[i])];
          identityText.text = "Client identity: " + parts.join("  |  ");
        }
        return null;
      }));
    }
    var vars:Dynamic = Lib.current.loaderInfo.parameters;
    for (key in Reflect.fields(vars)) params.set(key, Std.string(Reflect.field(vars, key)));
    if (params.exists("port")) start();
  }

  static function addText(text:String, size:Int, colour:Int, x:Float, y:Float, w:Float, h:Float):TextField {
    var field = new TextField();
    field.defaultTextFormat = new TextFormat("_sans", size, colour);
    field.selectable = false;
    field.x = x;
    field.y = y;
    field.width = w;
    field.height = h;
    field.text = text;
    Lib.current.addChild(field);
    return field;
  }

  // "key=value&key=value", the way the game address's parameters are written.
  static function readParams(text:String) {
    for (pair in text.split("&")) {
      var eq = pair.indexOf("=");
      if (eq > 0) params.set(pair.substr(0, eq), StringTools.urlDecode(pair.substr(eq + 1)));
    }
  }

  static function call(args:Array<Dynamic>) {
    if (!ExternalInterface.available) return;
    Reflect.callMethod(ExternalInterface, Reflect.field(ExternalInterface, "call"), args);
  }

  static function start() {
    var shown = [for (k in params.keys()) k + "=" + params.get(k)];
    shown.sort(function(a, b) return a < b ? -1 : (a > b ? 1 : 0));
    paramsText.text = "Game parameters: " + shown.join("  ");
    if (started || !params.exists("port")) return;
    started = true;

    call(["JsCallClient", "6", "loading " + resources.length + " resources"]);
    call(["JsCallClient", "7"]);
    if (params.exists("cdn")) {
      var cdn = params.get("cdn");
      var site = cdn.substr(0, cdn.indexOf("/", 8));
      // The caption button turns ";" back into "&".
      call(["JsCallClient", "8", site + "/news?from=game;tab=2"]);
    }

    inbox = new ByteArray();
    inbox.endian = Endian.LITTLE_ENDIAN;
    socket = new Socket();
    socket.endian = Endian.LITTLE_ENDIAN;
    socket.addEventListener(Event.CONNECT, function(_) {
      // Alone, so the server cannot mistake the first read for a policy probe.
      socket.writeUnsignedInt(CLIENT_HANDSHAKE);
      socket.flush();
      progressText.text = "Resources: connected, handshake sent";
    });
    socket.addEventListener(ProgressEvent.SOCKET_DATA, function(_) onData());
    socket.addEventListener(IOErrorEvent.IO_ERROR, function(e:IOErrorEvent) {
      progressText.text = "Resources: connection failed: " + e.text;
    });
    socket.addEventListener(SecurityErrorEvent.SECURITY_ERROR, function(e:SecurityErrorEvent) {
      progressText.text = "Resources: connection refused: " + e.text;
    });
    var host = params.exists("host") ? params.get("host") : "127.0.0.1";
    socket.connect(host, Std.parseInt(params.get("port")));
  }

  static function writeString(out:ByteArray, text:String) {
    var bytes = new ByteArray();
    bytes.writeUTFBytes(text);
    out.writeShort(bytes.length);
    out.writeBytes(bytes);
    out.writeByte(0);
  }

  static function sendPacket(body:ByteArray) {
    socket.writeInt(MAGIC);
    socket.writeUnsignedInt(body.length);
    socket.writeBytes(body);
  }

  static function requestAll() {
    if (params.exists("root") && params.exists("cdn")) {
      var addresses = new ByteArray();
      addresses.endian = Endian.LITTLE_ENDIAN;
      addresses.writeByte(1);
      writeString(addresses, params.get("root"));
      writeString(addresses, params.get("cdn"));
      sendPacket(addresses);
    }
    for (i in 0...resources.length) {
      var request = new ByteArray();
      request.endian = Endian.LITTLE_ENDIAN;
      request.writeByte(2);
      request.writeUnsignedInt(i);
      request.writeUnsignedInt(0);
      request.writeUnsignedInt(0);
      writeString(request, "demo");
      writeString(request, resources[i]);
      sendPacket(request);
    }
    socket.flush();
    progressText.text = "Resources: 0/" + resources.length + " received";
  }

  static function readString(from:ByteArray):String {
    var length = from.readUnsignedShort();
    var text = length > 0 ? from.readUTFBytes(length) : "";
    from.readUnsignedByte();
    return text;
  }

  static function unread():Int {
    var length:Int = cast inbox.length;
    var position:Int = cast inbox.position;
    return length - position;
  }

  static function onData() {
    if (socket.bytesAvailable > 0) socket.readBytes(inbox, inbox.length, socket.bytesAvailable);
    if (!handshakeDone) {
      if (unread() < 4) return;
      if (inbox.readInt() != SERVER_HANDSHAKE) {
        progressText.text = "Resources: the server did not answer the handshake";
        socket.close();
        return;
      }
      handshakeDone = true;
      requestAll();
    }
    while (unread() >= 8) {
      var start = inbox.position;
      var magic = inbox.readInt();
      var length = inbox.readInt();
      if (magic != MAGIC || length < 0) {
        progressText.text = "Resources: unexpected bytes from the server";
        socket.close();
        return;
      }
      if (unread() < length) {
        inbox.position = start;
        break;
      }
      var end = inbox.position + length;
      if (length > 0 && inbox.readUnsignedByte() == 2) onFile();
      inbox.position = end;
    }
    // Keep only what has not been read, so the buffer does not grow with the session.
    if (inbox.position > 0) {
      var rest = new ByteArray();
      rest.endian = Endian.LITTLE_ENDIAN;
      if (inbox.length > inbox.position) inbox.readBytes(rest, 0, unread());
      inbox = rest;
    }
  }

  static function onFile() {
    var index:Int = inbox.readUnsignedInt();
    inbox.readUnsignedInt();
    inbox.readUnsignedInt();
    readString(inbox);
    var failedFlag = inbox.readUnsignedByte();
    var size:Int = inbox.readUnsignedInt();
    var name = index < resources.length ? resources[index] : "?";
    if (failedFlag != 0) {
      failed++;
      progress(name + " failed: " + readString(inbox));
      return;
    }
    var content = new ByteArray();
    if (size > 0) inbox.readBytes(content, 0, size);
    received++;
    progress(name + " (" + size + " bytes)");
    if (StringTools.endsWith(name, ".png")) {
      showPicture(index, content);
    } else {
      content.position = 0;
      storyText.appendText(content.readUTFBytes(content.length) + "\n");
    }
  }

  static function progress(last:String) {
    var done = received + failed;
    progressText.text = "Resources: " + done + "/" + resources.length + " received"
      + (failed > 0 ? " (" + failed + " failed)" : "") + " - " + last;
    if (done == resources.length) {
      call(["JsCallClient", "6", "playing (" + received + "/" + resources.length + " resources)"]);
      call(["JsCallClient", "5", "resources", Std.string(received), Std.string(failed),
        Std.string(resources.length)]);
    }
  }

  // Pictures fill a 5 x 4 grid of 120 x 90 cells.
  static function showPicture(index:Int, bytes:ByteArray) {
    var loader = new Loader();
    loader.x = (index % 5) * 124;
    loader.y = Std.int(index / 5) * 94;
    gallery.addChild(loader);
    loader.loadBytes(bytes);
  }
}
