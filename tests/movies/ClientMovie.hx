import flash.Lib;
import flash.events.Event;
import flash.events.IOErrorEvent;
import flash.events.ProgressEvent;
import flash.events.SecurityErrorEvent;
import flash.external.ExternalInterface;
import flash.net.Socket;
import flash.utils.ByteArray;
import flash.utils.Endian;

/**
 * A small game client: it registers the two functions the launcher calls, reports
 * every call back through JsCallClient command 5 (accepted, no effect), announces
 * itself with an fscommand and, when its parameters name a socket endpoint, sends
 * one framed request there and reports the answer's bytes.
 *
 * Reports: JsCallClient("5", tag, detail...), tags "ready", "init", "client",
 * "socket" (hex bytes read back) and "socket-error". ClientCallJs("call", name)
 * instead calls the function name with no arguments; ClientCallJs("fscommand", c)
 * raises the fscommand c.
 */
class ClientMovie {
  static var socket:Socket;
  static var received:ByteArray = new ByteArray();
  static var expected:Int = 0;
  static var roundsLeft:Int = 0;
  static var roundsStarted:Int = 0;

  static function main() {
    var g = Lib.current.graphics;
    g.beginFill(0x2255aa);
    g.drawRect(0, 0, 320, 240);
    g.endFill();
    g.beginFill(0xffcc00);
    g.drawCircle(160, 120, 60);
    g.endFill();

    ExternalInterface.addCallback("_InitGameParams", function(params:Dynamic) {
      report(["init", Std.string(params)]);
    });
    ExternalInterface.addCallback("ClientCallJs", Reflect.makeVarArgs(function(args:Array<Dynamic>) {
      // ("call", name): calls out under any name, as a launcher movie does ("!2", "quit").
      if (args.length == 2 && args[0] == "call") {
        ExternalInterface.call(Std.string(args[1]));
        return "called";
      }
      // ("fscommand", command): raises that fscommand, as a launcher movie's quit does.
      if (args.length == 2 && args[0] == "fscommand") {
        Lib.fscommand(Std.string(args[1]), "");
        return "sent";
      }
      report(["client", args.map(Std.string).join(",")]);
      return "handled";
    }));

    report(["ready"]);
    Lib.fscommand("ready", "callbacks");

    var params:Dynamic = Lib.current.loaderInfo.parameters;
    if (params.socketHost != null && params.socketPort != null) {
      roundsLeft = params.socketRounds != null ? Std.parseInt(Std.string(params.socketRounds)) : 1;
      openSocket(Std.string(params.socketHost), Std.parseInt(Std.string(params.socketPort)),
        params.socketPayload != null ? Std.string(params.socketPayload) : "ping");
    }
  }

  static function report(parts:Array<String>) {
    var args:Array<Dynamic> = ["JsCallClient", "5"];
    for (p in parts) args.push(p);
    Reflect.callMethod(ExternalInterface, Reflect.field(ExternalInterface, "call"), args);
  }

  // Frame: 32-bit little-endian payload length, then the payload bytes. With
  // socketRounds > 1 the request is repeated after each complete answer and the
  // total time is reported as ("socket-rounds", rounds, milliseconds).
  static function openSocket(host:String, port:Int, payload:String) {
    socket = new Socket();
    socket.endian = Endian.LITTLE_ENDIAN;
    var rounds = roundsLeft;
    var sendRequest = function() {
      var body = new ByteArray();
      body.writeUTFBytes(payload);
      socket.writeUnsignedInt(body.length);
      socket.writeBytes(body);
      socket.flush();
      expected = 4 + body.length;
    };
    socket.addEventListener(Event.CONNECT, function(_) {
      roundsStarted = Lib.getTimer();
      sendRequest();
    });
    socket.addEventListener(ProgressEvent.SOCKET_DATA, function(_) {
      socket.readBytes(received, received.length, socket.bytesAvailable);
      if (expected > 0 && Std.int(received.length) >= expected) {
        roundsLeft--;
        if (roundsLeft > 0) {
          received = new ByteArray();
          sendRequest();
          return;
        }
        if (rounds > 1) {
          report(["socket-rounds", Std.string(rounds), Std.string(Lib.getTimer() - roundsStarted)]);
        } else {
          var hex = new StringBuf();
          for (i in 0...received.length) hex.add(StringTools.hex(received[i], 2));
          report(["socket", hex.toString().toLowerCase()]);
        }
        socket.close();
      }
    });
    socket.addEventListener(IOErrorEvent.IO_ERROR, function(e:IOErrorEvent) {
      report(["socket-error", e.text]);
    });
    socket.addEventListener(SecurityErrorEvent.SECURITY_ERROR, function(e:SecurityErrorEvent) {
      report(["socket-error", e.text]);
    });
    socket.connect(host, port);
  }
}
