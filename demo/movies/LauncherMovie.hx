import flash.Lib;
import flash.display.Sprite;
import flash.display.StageAlign;
import flash.display.StageScaleMode;
import flash.events.Event;
import flash.events.MouseEvent;
import flash.external.ExternalInterface;
import flash.text.TextField;
import flash.text.TextFieldAutoSize;
import flash.text.TextFormat;

/**
 * The demo's launcher movie. Everything that is pure white is see-through in the
 * launcher window, so the background stays white and only the panel and its
 * buttons show on the desktop. Each button calls out by name: "!1" and "!2" open
 * the two web links, "minimal" minimises, "quit" closes and "end" enters the
 * skinned launcher.
 *
 * Layout (stage pixels, unscaled, centred on the stage): a 360 x 420 panel whose
 * buttons are 300 x 50, the first centred 150 px above the stage centre and each
 * next one 70 px lower.
 */
class LauncherMovie {
  public static inline var BUTTON_WIDTH = 300;
  public static inline var BUTTON_HEIGHT = 50;
  public static inline var BUTTON_PITCH = 70;

  static var panel:Sprite;

  static function main() {
    var stage = Lib.current.stage;
    stage.scaleMode = StageScaleMode.NO_SCALE;
    stage.align = StageAlign.TOP_LEFT;

    panel = new Sprite();
    Lib.current.addChild(panel);
    var g = panel.graphics;
    g.beginFill(0x1d3557);
    g.drawRoundRect(-180, -245, 360, 420, 24, 24);
    g.endFill();
    var title = label("Demo Launcher", 26, 0xf1faee);
    title.x = -title.width / 2;
    title.y = -232;
    panel.addChild(title);

    var buttons = [
      {text: "News", call: "!1", colour: 0x2a9d8f},
      {text: "Home page", call: "!2", colour: 0x2a9d8f},
      {text: "Minimise", call: "minimal", colour: 0xe9c46a},
      {text: "Quit", call: "quit", colour: 0xe76f51},
      {text: "Enter", call: "end", colour: 0x457b9d},
    ];
    for (i in 0...buttons.length) {
      var b = buttons[i];
      panel.addChild(button(b.text, b.call, b.colour, -150 + i * BUTTON_PITCH));
    }
    stage.addEventListener(Event.RESIZE, function(_) layout());
    layout();
  }

  static function layout() {
    var stage = Lib.current.stage;
    panel.x = Std.int(stage.stageWidth / 2);
    panel.y = Std.int(stage.stageHeight / 2);
  }

  static function label(text:String, size:Int, colour:Int):TextField {
    var field = new TextField();
    field.defaultTextFormat = new TextFormat("_sans", size, colour, true);
    field.autoSize = TextFieldAutoSize.LEFT;
    field.selectable = false;
    field.mouseEnabled = false;
    field.text = text;
    return field;
  }

  // A button centred on (0, centreY) of the panel.
  static function button(text:String, call:String, colour:Int, centreY:Int):Sprite {
    var b = new Sprite();
    b.graphics.beginFill(colour);
    b.graphics.drawRoundRect(-BUTTON_WIDTH / 2, -BUTTON_HEIGHT / 2, BUTTON_WIDTH, BUTTON_HEIGHT, 14, 14);
    b.graphics.endFill();
    b.y = centreY;
    b.buttonMode = true;
    var caption = label(text, 20, 0x10131a);
    caption.x = -caption.width / 2;
    caption.y = -caption.height / 2;
    b.addChild(caption);
    b.addEventListener(MouseEvent.CLICK, function(_) ExternalInterface.call(call));
    return b;
  }
}
