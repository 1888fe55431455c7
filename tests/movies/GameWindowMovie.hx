import flash.Lib;
import flash.external.ExternalInterface;

/**
 * A game frame for the game window's tests. It registers the two functions the
 * window calls and reports every call back through JsCallClient command 5
 * (accepted, no effect): ("init", parameters) and ("client", arguments joined by ",").
 * ClientCallJs("do", command, args...) makes the movie call JsCallClient(command,
 * args...) itself, so tests drive the window's command table through the engine.
 */
class GameWindowMovie {
  static function main() {
    var g = Lib.current.graphics;
    g.beginFill(0x336699);
    g.drawRect(0, 0, 640, 480);
    g.endFill();

    ExternalInterface.addCallback("_InitGameParams", function(params:Dynamic) {
      report(["init", Std.string(params)]);
    });
    ExternalInterface.addCallback("ClientCallJs", Reflect.makeVarArgs(function(args:Array<Dynamic>) {
      if (args.length >= 2 && args[0] == "do") {
        var call:Array<Dynamic> = ["JsCallClient"];
        for (i in 1...args.length) call.push(Std.string(args[i]));
        Reflect.callMethod(ExternalInterface, Reflect.field(ExternalInterface, "call"), call);
        return "done";
      }
      report(["client", args.map(Std.string).join(",")]);
      return "handled";
    }));
    report(["ready"]);
  }

  static function report(parts:Array<String>) {
    var args:Array<Dynamic> = ["JsCallClient", "5"];
    for (p in parts) args.push(p);
    Reflect.callMethod(ExternalInterface, Reflect.field(ExternalInterface, "call"), args);
  }
}
